#pragma once

// Whether a host already answers for an address on a segment of this PC,
// asked as the system asks before it sends to a neighbour (ARP) and without
// privileges: a datagram to the address through the adapter makes the system
// resolve it, and its neighbour table then holds the MAC of whoever answered.

#include "socket_platform.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <span>
#include <vector>

namespace tessaro::net {

struct ProbeQuery {
  std::uint32_t Address = 0;
  // The adapters the address is to be asked through (where its controller is
  // reached); empty: any adapter whose subnet holds it.
  std::vector<unsigned> Through;
};

struct ProbeAnswer {
  enum class Outcome {
    NoAdapter, // this PC has no adapter up (a network of loopback alone)
    NotAsked,  // in no subnet of an adapter that is up: nothing can ask
    Silent,    // asked, and nobody answered within the wait
    Answered,  // a host answered after the probe began
    // This PC could not look (no descriptor, no adapter list or neighbour
    // table, the question could not go out), or it holds only an older
    // answer (Mac: whose) that nobody confirmed within the wait.
    Unchecked,
  };
  Outcome Result = Outcome::NoAdapter;
  std::array<std::uint8_t, 6> Mac{}; // who answered; Unchecked: whose older answer, if any
  NetworkAdapter AskedThrough;       // Silent, Answered and Unchecked where an adapter was chosen
};

// Asks for every address at once and waits at most `wait` for the answers,
// however many there are (no send waits); one answer per query, in order.
std::vector<ProbeAnswer> ProbeSegment(std::span<const ProbeQuery> queries, std::chrono::milliseconds wait);

} // namespace tessaro::net
