/*
 * Keeps and compares lists of adapter indexes, where an empty list means unknown and matches
 * everything, and AddHeardThrough keeps 0 and duplicates out.
 */
#include "found_controller.h"

#include <algorithm>

namespace tessaro {

bool FoundController::AddHeardThrough(unsigned adapter) {
  if (adapter == 0 || std::ranges::count(HeardThrough, adapter) > 0) {
    return false;
  }
  HeardThrough.push_back(adapter);
  return true;
}

bool FromWhereHeard(std::span<const unsigned> heard, unsigned adapter) {
  return heard.empty() || std::ranges::count(heard, adapter) > 0;
}

bool OnOneSegment(std::span<const unsigned> a, std::span<const unsigned> b) {
  // {2, 5} and {5, 7} share 5; {2} and {7} share nothing.
  return a.empty() || b.empty() || std::ranges::any_of(a, [&](unsigned x) { return std::ranges::count(b, x) > 0; });
}

} // namespace tessaro
