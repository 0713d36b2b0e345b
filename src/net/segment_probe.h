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
    Answered,
  };
  Outcome Result = Outcome::NoAdapter;
  std::array<std::uint8_t, 6> Mac{}; // who answered
  NetworkAdapter AskedThrough;       // Silent and Answered
};

// Asks for every address at once and waits at most `wait` for the answers;
// one answer per query, in order.
std::vector<ProbeAnswer> ProbeSegment(std::span<const ProbeQuery> queries, std::chrono::milliseconds wait);

} // namespace tessaro::net
