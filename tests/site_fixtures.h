#pragma once

// What the tests of the site's files, of the rules and of the command line
// build on: a controller's record, controllers heard nowhere in particular
// and the captions of a saved list.

#include "discovery_packet.h"
#include "found_controller.h"
#include "network_settings.h"

#include <array>
#include <cstdint>
#include <vector>

namespace tessaro::test {

// The header row of a list that find saved as CSV.
inline constexpr const char* Header =
    "No,MAC Address,IP Address,Subnet Mask,Gateway,DHCP,PJLink IP Address,Information\r\n";

// The search reply of controller 02-00-00-00-00-LAST at `ip`/24, with gateway
// 192.168.0.1 and projector 192.168.0.100.
inline DiscoveryPacket ControllerRecord(std::uint8_t last, std::uint32_t ip, bool dhcp = false) {
  return ReportedRecord(std::array<std::uint8_t, MacSize>{2, 0, 0, 0, 0, last},
                        {dhcp, ip, 0xFFFFFF00, 0xC0A80001, 0xC0A80064});
}

// Controllers whose adapters are unknown, as a list without its Adapter
// column shows them.
inline std::vector<FoundController> HeardAnywhere(const std::vector<DiscoveryPacket>& records) {
  std::vector<FoundController> found;
  found.reserve(records.size());
  for (const DiscoveryPacket& record : records) {
    found.push_back({record, {}});
  }
  return found;
}

} // namespace tessaro::test
