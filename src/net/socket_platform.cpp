/*
 * Reduces the host's adapter list to simpler forms: a list that cannot be read becomes an empty
 * one, and broadcasts get the first connected address of each adapter.
 */
#include "socket_platform.h"

#include <algorithm>

namespace tessaro::net {

std::vector<AdapterAddress> AdapterAddresses() {
  return ListAdapterAddresses().value_or(std::vector<AdapterAddress>{});
}

std::vector<NetworkAdapter> BroadcastAdapters() {
  std::vector<NetworkAdapter> adapters;
  // The temporary list lives until the loop ends, so its elements can be moved from.
  for (AdapterAddress& address : AdapterAddresses()) {
    const unsigned index = address.Adapter.Index;
    if (address.Connected() &&
        std::ranges::none_of(adapters, [index](const NetworkAdapter& known) { return known.Index == index; })) {
      adapters.push_back(std::move(address.Adapter));
    }
  }
  return adapters;
}

} // namespace tessaro::net
