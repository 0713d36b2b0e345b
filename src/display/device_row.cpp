#include "device_row.h"

#include "address_text.h"

#include <algorithm>

namespace tessaro {

const std::array<const char16_t*, DeviceColumnCount> DeviceColumnCaptions = {
    u"No", u"MAC Address", u"IP Address", u"Subnet Mask", u"Gateway", u"DHCP", u"PJLink IP Address", u"Information",
};

DeviceRow MakeDeviceRow(int index, const DiscoveryPacket& record) {
  std::u16string info = FormatInfoText(InfoBytes(record));
  // The list shows a cell only up to its first zero character.
  info.resize(std::min(info.find(u'\0'), info.size()));
  std::u16string number;
  for (char c : std::to_string(index + 1)) {
    number += static_cast<char16_t>(c);
  }
  return {
      number,
      FormatMac(MacBytes(record)),
      FormatIpv4(Ipv4Bytes(record, IpOffset)),
      FormatIpv4(Ipv4Bytes(record, MaskOffset)),
      FormatIpv4(Ipv4Bytes(record, GatewayOffset)),
      record[DhcpOffset] != 0 ? u"Yes" : u" ",
      FormatIpv4(Ipv4Bytes(record, PJLinkOffset)),
      info,
  };
}

} // namespace tessaro
