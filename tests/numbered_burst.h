#pragma once

// A burst of numbered datagrams to this host's port 50002, for the tests of
// how a backlog is delivered: each 64 bytes, its number in the first two.

#include "discovery_packet.h"
#include "udp_endpoint.h"
#include "udp_socket.h"

#include <chrono>
#include <cstdint>
#include <span>
#include <thread>
#include <vector>

namespace tessaro::test {

inline void SendNumberedBurst(std::size_t count) {
  const support::UdpSocket sender;
  for (std::size_t i = 0; i < count; ++i) {
    std::vector<std::uint8_t> datagram(64, 0x42);
    datagram[0] = static_cast<std::uint8_t>(i >> 8);
    datagram[1] = static_cast<std::uint8_t>(i);
    sender.SendTo("127.0.0.1", HostUdpPort, datagram);
  }
}

inline int NumberOf(std::span<const std::uint8_t> datagram) { return datagram[0] << 8 | datagram[1]; }

// Until the listeners have read `count` datagrams ahead, 5 s at most; what
// they have read then.
inline std::size_t WaitUntilQueued(net::UdpEndpoint& endpoint, std::size_t count) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (endpoint.QueuedDatagrams() < count && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return endpoint.QueuedDatagrams();
}

} // namespace tessaro::test
