#include "socket_platform.h"

#include <algorithm>

namespace tessaro::net {

std::vector<NetworkAdapter> BroadcastAdapters() {
  std::vector<NetworkAdapter> adapters;
  for (AdapterAddress& address : AdapterAddresses()) {
    const unsigned index = address.Adapter.Index;
    if (address.Connected() &&
        std::ranges::none_of(adapters, [index](const NetworkAdapter& known) { return known.Index == index; })) {
      adapters.push_back(std::move(address.Adapter));
    }
  }
  return adapters;
}

ReceiveOutcome WaitAndReceive(NativeSocket s, const WakeSignal& wake, std::span<std::uint8_t> buffer,
                              SenderAddress& sender) {
  // A datagram already queued is taken without waiting; the caller checks for
  // a stop between datagrams.
  const ReceiveOutcome queued = ReceiveNow(s, buffer, sender);
  if (queued.Status != ReceiveStatus::NoneQueued) {
    return queued;
  }
  const ReceiveStatus waited = WaitForDatagramOrWake(s, wake);
  if (waited != ReceiveStatus::Datagram) {
    return {waited, 0};
  }
  return ReceiveNow(s, buffer, sender);
}

} // namespace tessaro::net
