/*
 * Copies a datagram into a packet of its own only once the window flag and IsDiscoveryPacket have
 * both passed it.
 */
#include "reply_gate.h"

#include <algorithm>

namespace tessaro {

std::optional<DiscoveryPacket> AdmitReply(std::span<const std::uint8_t> bytes, bool replyWindowOpen) {
  if (!replyWindowOpen || !IsDiscoveryPacket(bytes.data(), bytes.size())) {
    return std::nullopt;
  }
  DiscoveryPacket packet;
  std::ranges::copy(bytes, packet.begin());
  return packet;
}

} // namespace tessaro
