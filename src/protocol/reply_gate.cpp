#include "reply_gate.h"

#include <algorithm>

namespace tessaro {

std::optional<DiscoveryPacket> AdmitReply(std::span<const std::uint8_t> bytes, bool replyWindowOpen, DeviceTable& table,
                                          unsigned adapter) {
  if (!replyWindowOpen || !IsDiscoveryPacket(bytes.data(), bytes.size())) {
    return std::nullopt;
  }
  DiscoveryPacket packet;
  std::ranges::copy(bytes, packet.begin());
  table.HandleReply(packet, adapter);
  return packet;
}

} // namespace tessaro
