#pragma once

// A controller that a search found, with where it was heard: one value for
// the store, the window's table, the clash rules and the site's checks.

#include "discovery_packet.h"

#include <span>
#include <vector>

namespace tessaro {

struct FoundController {
  DiscoveryPacket Record{}; // its latest search reply, or the set reply that followed
  // The adapters of this PC it was heard through (interface indexes), in the
  // order heard; none when unknown (a system that cannot say). 0 is never one.
  std::vector<unsigned> HeardThrough;

  // Adds an adapter it was heard through; false when unknown (0) or known already.
  bool AddHeardThrough(unsigned adapter);
};

// The one meaning of "where": whether a datagram through `adapter` came from
// where `heard` reaches. Unknown adapters (none heard) reach anywhere; an
// unknown adapter (0) is none of the known ones.
bool FromWhereHeard(std::span<const unsigned> heard, unsigned adapter);

// Two controllers on one segment, as far as is known: heard through a common
// adapter of this PC, or either one's adapters unknown.
bool OnOneSegment(std::span<const unsigned> a, std::span<const unsigned> b);

} // namespace tessaro
