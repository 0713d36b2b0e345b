#pragma once

// What a whole site's settings get wrong together, or on one controller,
// which no single controller's reply says by itself.

#include "found_controller.h"

#include <map>
#include <span>
#include <string>
#include <vector>

namespace tessaro {

// A finding names this many controllers at most, then how many more, so that
// a site of forged replies that all share one address gives one short line.
constexpr std::size_t MacsNamed = 10;

struct Finding {
  std::string Kind;              // a short name, such as "same-ip"
  std::vector<std::string> Macs; // the controllers involved, up to MacsNamed
  std::string Detail;
  bool Information = false; // reported, but nothing to mend
  std::size_t MoreMacs = 0; // involved beyond those named
};

// Per address: controllers that share it as their IP address; controllers
// whose IP address is another's projector address (those holding it as IP,
// then those holding it as PJLink address); a gateway outside its subnet; a
// mask that is not contiguous; a static IP address that is its subnet's
// network or broadcast address; as information, two controllers driving one
// projector and a controller on DHCP. DHCP controllers' addresses are not
// their own to fix, so only the IP and projector findings include them.
//
// Segment by segment where it is known through which adapters of this PC each
// controller was heard: controllers that share no adapter, directly or
// through others, stand on different segments and are not held against each
// other. With more than one segment each finding names its adapters
// (`adapterTexts`, by index).
std::vector<Finding> CheckSite(std::span<const FoundController> found,
                               const std::map<unsigned, std::string>& adapterTexts = {});

} // namespace tessaro
