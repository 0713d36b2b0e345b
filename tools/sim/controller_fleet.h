#pragma once

// The behaviour of a set of simulated ZQ-DC810 controllers, apart from any
// socket: a request in, the replies out.

#include "discovery_packet.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessaro::sim {

struct FleetOptions {
  int Count = 5;
  std::vector<std::uint8_t> MacPrefix{0x02, 0x5A, 0x51}; // locally administered
  std::string Info = "ZQ-DC810";
  std::uint32_t IpBase = 0xC0A8000A;     // 192.168.0.10, then .11, ...
  std::uint32_t Mask = 0xFFFFFF00;       // 255.255.255.0
  std::uint32_t Gateway = 0xC0A80001;    // 192.168.0.1
  std::uint32_t PJLinkBase = 0xC0A80064; // 192.168.0.100, then .101, ...
  int DhcpEvery = 0;                     // every Nth controller uses DHCP; 0: none
  std::uint32_t Seed = 1;
  std::vector<std::array<std::uint8_t, 6>> SilentMacs; // ignore set requests
  // Take set requests but never answer them.
  std::vector<std::array<std::uint8_t, 6>> MuteMacs;
  // Take a set request without an answer, then answer nothing more (as a
  // controller that moved out of reach).
  std::vector<std::array<std::uint8_t, 6>> LeaveMacs;
  // Answer set requests, but keep their settings: the reply holds the old ones.
  std::vector<std::array<std::uint8_t, 6>> KeepSettingsMacs;
  // Answer each set request twice: first with the old settings, then the new.
  std::vector<std::array<std::uint8_t, 6>> AnswerTwiceMacs;
  // Follow each search reply with a set reply of the current settings, as a
  // late answer to an earlier change would come.
  std::vector<std::array<std::uint8_t, 6>> StaleReplyMacs;
  // Controller n answers only every other search: the first when n is odd,
  // the second when n is even, and so on.
  bool EveryOtherSearch = false;
  // Another device with this MAC answers each search too, with the next IP
  // address after the fleet's and its own information text.
  std::vector<std::array<std::uint8_t, 6>> ConflictMacs;
};

class ControllerFleet {
public:
  explicit ControllerFleet(const FleetOptions& options);

  // The replies that the controllers send to one received datagram, in order.
  std::vector<DiscoveryPacket> HandleRequest(const std::uint8_t* bytes, std::size_t length);

  const std::vector<DiscoveryPacket>& Records() const { return records_; }

private:
  std::optional<std::size_t> FindByMac(const DiscoveryPacket& request) const;

  std::vector<DiscoveryPacket> records_; // each controller's current state, as its reply
  std::vector<bool> left_;               // per controller: out of reach since a set request
  FleetOptions options_;
  std::uint64_t searches_ = 0;
  std::uint32_t nextPoolAddress_ = 0x0A4D0064; // 10.77.0.100: the simulated DHCP pool
};

// Junk datagram number k for a host's port: sizes 0 to 9000, signatures off
// by one byte, well-formed requests and replies with commands nobody uses,
// in turn. `sample` is a reply to take the well-formed ones from.
std::vector<std::uint8_t> MakeJunkDatagram(std::uint64_t k, const DiscoveryPacket& sample);

} // namespace tessaro::sim
