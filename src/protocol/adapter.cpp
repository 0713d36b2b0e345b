#include "adapter.h"

#include "address_text.h"

namespace tessaro {

std::string AdapterText(const Adapter& adapter) {
  const std::u16string address = FormatIpv4(adapter.Address); // digits and dots only
  return adapter.Name + " " + std::string(address.begin(), address.end()) + "/" + std::to_string(adapter.PrefixLength);
}

} // namespace tessaro
