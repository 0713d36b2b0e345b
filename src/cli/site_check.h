#pragma once

// What a whole site's settings get wrong together, or on one controller,
// which no single controller's reply says by itself.

#include "discovery_packet.h"

#include <string>
#include <vector>

namespace tessaro::cli {

struct Finding {
  std::string Kind;              // a short name, such as "same-ip"
  std::vector<std::string> Macs; // the controllers involved
  std::string Detail;
  bool Information = false; // reported, but nothing to mend
};

// Two controllers with one IP address; a controller whose IP address is
// another's projector address; a gateway outside its subnet; a mask that is
// not contiguous; a static IP address that is its subnet's network or
// broadcast address; as information, two controllers driving one projector
// and a controller on DHCP. DHCP controllers' addresses are not their own to fix,
// so only the IP and projector findings include them.
std::vector<Finding> CheckSite(const std::vector<DiscoveryPacket>& records);

} // namespace tessaro::cli
