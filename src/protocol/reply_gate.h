#pragma once

// The reply gate between the socket and whoever keeps the replies, kept apart
// from any socket or event loop so it can be driven by bytes alone.

#include "discovery_packet.h"

#include <cstdint>
#include <optional>
#include <span>

namespace tessaro {

// While a reply window is open, a datagram of exactly one discovery packet
// is given back as one; anything else, or anything outside a window, is
// dropped without a word.
std::optional<DiscoveryPacket> AdmitReply(std::span<const std::uint8_t> bytes, bool replyWindowOpen);

} // namespace tessaro
