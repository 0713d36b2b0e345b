#pragma once

// What both halves of the socket layer do alike with socket addresses.
// Included after the host's socket headers.

#include "socket_platform.h"

#include <cstdint>

namespace tessaro::net {

// Records the sender of a received datagram without allocating.
inline void RecordSender(const sockaddr_storage& from, SenderAddress& sender) {
  if (from.ss_family == AF_INET) {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(from);
    ::inet_ntop(AF_INET, &v4.sin_addr, sender.Ip.data(), sender.Ip.size());
    sender.Port = ntohs(v4.sin_port);
  } else if (from.ss_family == AF_INET6) {
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(from);
    ::inet_ntop(AF_INET6, &v6.sin6_addr, sender.Ip.data(), sender.Ip.size());
    sender.Port = ntohs(v6.sin6_port);
  }
}

// An IPv4 socket address; `address` has its first octet in bits 31..24.
inline sockaddr_in Ipv4SocketAddress(std::uint32_t address, std::uint16_t port) {
  sockaddr_in target{};
  target.sin_family = AF_INET;
  target.sin_addr.s_addr = htonl(address);
  target.sin_port = htons(port);
  return target;
}

} // namespace tessaro::net
