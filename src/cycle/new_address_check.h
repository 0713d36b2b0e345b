#pragma once

// What the segment says of the new static addresses that controllers are to
// take, asked all at once: the one rule the window and the command line hold
// a change to.

#include "request_cycle.h"

#include <functional>
#include <span>
#include <vector>

namespace tessaro {

struct NewAddressVerdict {
  enum class Verdict {
    Free,       // nobody answers for it (or this PC has no adapter to ask through)
    NotAsked,   // in the subnet of no adapter of this PC that reaches its controller
    HeldByHost, // a host that is no controller found answers for it (By)
    // Whether a host holds it could not be checked: this PC could not look
    // (By: zeros), or knows only an older answer (By: whose).
    Unchecked,
    // One host (By) answers for every one of many addresses asked: a router
    // with proxy ARP, which holds none of them.
    AnswersForAll,
  };
  Verdict Result = Verdict::Free;
  MacAddress By{};
  Adapter AskedThrough;
};

// Asks for every address at once. A controller the search found
// (`isFoundController`) that answers is no other host: an old entry of one
// that moved, or one that a change moves away, and the clash rules hold it
// already.
std::vector<NewAddressVerdict> AskSegmentAbout(std::span<const AddressToProbe> addresses,
                                               const std::function<bool(const MacAddress&)>& isFoundController);

} // namespace tessaro
