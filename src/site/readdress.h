#pragma once

// Several controllers given new settings at once: DHCP for all, or the next
// free address after a first one for each, in the order given. What is free
// follows the rules a single change is held to; the plan that comes of it is
// checked and sent as any plan.

#include "adapter.h"
#include "found_controller.h"
#include "site_plan.h"

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

namespace tessaro {

struct ReaddressSettings {
  bool Dhcp = false;
  std::uint32_t FirstIp = 0; // static: the first address given, then upwards
  std::uint32_t Mask = 0;
  std::uint32_t Gateway = 0;
  // The first projector address given, then upwards; none: each keeps its own.
  std::optional<std::uint32_t> FirstPJLink;
};

// Why an address was passed over.
enum class SkipReason {
  ControllersIp,        // a controller left alone has it as its IP address
  ControllersGateway,   // ... as its gateway
  ControllersProjector, // ... as its projector address (or one readdressed keeps it so)
  TakenLater,           // a controller readdressed after this one holds it now
  ThisPc,               // an address of this PC
  Gateway,              // the gateway given
  NetworkOrBroadcast,   // the subnet's own network or broadcast address
  HostAnswers,          // a host that is no controller answers for it
};

struct SkippedAddress {
  std::uint32_t Address = 0;
  SkipReason Why = SkipReason::ControllersIp;
  MacAddress By{}; // the controller or host that holds it, where one does
};

struct Readdress {
  // One per controller given an address, in the order given (Line: its
  // place in that order, from 1).
  std::vector<PlanRow> Rows;
  std::vector<SkippedAddress> Skipped;
  // The controllers after the last address of the subnet: given none.
  std::vector<MacAddress> LeftOut;
};

// `chosen`: the controllers to readdress, in order; `found`: every controller
// of the search; `thisPc`: every address of this PC; `hosts`: addresses that a
// host other than a found controller answers for (the segment's probe), with
// its MAC. Controllers heard through no common adapter stand on different
// segments and hold nothing against each other.
Readdress AssignAddresses(std::span<const FoundController> chosen, std::span<const FoundController> found,
                          std::span<const std::uint32_t> thisPc, const ReaddressSettings& settings,
                          const std::map<std::uint32_t, MacAddress>& hosts);

} // namespace tessaro
