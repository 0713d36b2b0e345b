#pragma once

// The reply gate between the socket and the device table, kept apart from
// any socket or event loop so it can be driven by bytes alone.

#include "device_table.h"
#include "discovery_packet.h"

#include <cstdint>
#include <optional>
#include <span>

namespace tessaro {

// While a reply window is open, a datagram of exactly one discovery packet
// goes to the table and is given back; anything else, or anything outside a
// window, is dropped without a word.
// `adapter`: the interface index it came in through, 0 when unknown.
std::optional<DiscoveryPacket> AdmitReply(std::span<const std::uint8_t> bytes, bool replyWindowOpen, DeviceTable& table,
                                          unsigned adapter = 0);

} // namespace tessaro
