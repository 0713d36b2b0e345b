/*
 * Wraps one native UDP socket, with the differences between Winsock and POSIX kept to a few
 * aliases and helpers at the top and to the receive path. Addresses and ports are plain host-order
 * values for callers and are turned to network order only where a socket address is filled or
 * read. The constructor opens and binds, and callers check the outcome before use, since failures
 * are kept as state and not thrown. Both SendTo forms end in one helper, and Receive is built on
 * ReceiveInto.
 */
#include "udp_socket.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace tessaro::support {

namespace {

#ifdef _WIN32
using Native = SOCKET;
using AddressLength = int;
int LastError() { return ::WSAGetLastError(); }
constexpr Native NoSocket = INVALID_SOCKET;
int CloseNative(Native s) { return ::closesocket(s); }
int PollOne(pollfd* p, int timeoutMs) { return ::WSAPoll(p, 1, timeoutMs); }
#else
using Native = int;
using AddressLength = socklen_t;
int LastError() { return errno; }
constexpr Native NoSocket = -1;
int CloseNative(Native s) { return ::close(s); }
int PollOne(pollfd* p, int timeoutMs) { return ::poll(p, 1, timeoutMs); }
#endif

// The handle is kept as an intptr_t so that the header needs no socket headers. The invalid value
// survives the round trip, which the destructor relies on.
Native ToNative(std::intptr_t handle) { return static_cast<Native>(handle); }

// Counts as sent only when the system took the whole datagram. That says nothing about its
// arrival.
bool Send(std::intptr_t handle, const sockaddr* to, AddressLength length, std::span<const std::uint8_t> bytes) {
  const auto sent = ::sendto(ToNative(handle), reinterpret_cast<const char*>(bytes.data()),
                             static_cast<int>(bytes.size()), 0, to, length);
  return sent >= 0 && static_cast<std::size_t>(sent) == bytes.size();
}

// Takes host-order values: port 54321 and 0x7F000001 go in as they are and are swapped here, so
// callers must not swap them first.
sockaddr_in Ipv4(std::uint32_t address, std::uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(address);
  return a;
}

} // namespace

std::optional<std::uint32_t> ParseIpv4(const std::string& text) {
  in_addr address{};
  if (::inet_pton(AF_INET, text.c_str(), &address) != 1) {
    return std::nullopt;
  }
  return ntohl(address.s_addr);
}

std::string FormatIpv4(std::uint32_t address) {
  // The shift binds tighter than the mask, so each octet is moved down and then cut to 8 bits:
  // 0xC0A8000A gives 192, 168, 0 and 10.
  return std::to_string(address >> 24) + "." + std::to_string(address >> 16 & 0xFF) + "." +
         std::to_string(address >> 8 & 0xFF) + "." + std::to_string(address & 0xFF);
}

UdpSocket::UdpSocket(std::uint16_t port, Family family) : family_(family) {
#ifdef _WIN32
  // Winsock counts its startups, so each socket makes one and the destructor undoes one, even when
  // no socket could be made.
  WSADATA data;
  ::WSAStartup(MAKEWORD(2, 2), &data);
#endif
  const bool v6 = family == Family::Ipv6;
  const Native s = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_DGRAM, 0);
  // Stored before the check, because the destructor reads it after a failed creation too.
  handle_ = static_cast<std::intptr_t>(s);
  if (s == NoSocket) {
    error_ = LastError();
    return;
  }
  const int on = 1;
  const auto* option = reinterpret_cast<const char*>(&on);
  // Large enough and aligned for either family. Being zeroed, it leaves the IPv6 address at "any".
  sockaddr_storage local{};
  // The options are set before the bind. V6ONLY keeps IPv4 traffic off an IPv6 socket.
  if (v6) {
    ::setsockopt(s, IPPROTO_IPV6, IPV6_V6ONLY, option, sizeof on);
    auto& a = reinterpret_cast<sockaddr_in6&>(local);
    a.sin6_family = AF_INET6;
    a.sin6_port = htons(port);
  } else {
    ::setsockopt(s, SOL_SOCKET, SO_BROADCAST, option, sizeof on);
#ifndef _WIN32
    // Each datagram's destination address, for the simulator's log.
    ::setsockopt(s, IPPROTO_IP, IP_PKTINFO, option, sizeof on);
#endif
    reinterpret_cast<sockaddr_in&>(local) = Ipv4(INADDR_ANY, port);
  }
  const auto length = static_cast<AddressLength>(v6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in));
  bound_ = ::bind(s, reinterpret_cast<const sockaddr*>(&local), length) == 0;
  if (!bound_) {
    // Read straight after the failed bind, before another call can overwrite it. The socket itself
    // stays open until the destructor.
    error_ = LastError();
  }
}

UdpSocket::~UdpSocket() {
  if (ToNative(handle_) != NoSocket) {
    CloseNative(ToNative(handle_));
  }
#ifdef _WIN32
  ::WSACleanup();
#endif
}

bool UdpSocket::SendTo(std::uint32_t address, std::uint16_t port, std::span<const std::uint8_t> bytes) const {
  const sockaddr_in to = Ipv4(address, port);
  return Send(handle_, reinterpret_cast<const sockaddr*>(&to), sizeof to, bytes);
}

// Host names are not resolved. A text that does not parse for the socket's family gives false and
// nothing is sent.
bool UdpSocket::SendTo(const std::string& host, std::uint16_t port, std::span<const std::uint8_t> bytes) const {
  if (family_ == Family::Ipv6) {
    sockaddr_in6 to{};
    to.sin6_family = AF_INET6;
    to.sin6_port = htons(port);
    return ::inet_pton(AF_INET6, host.c_str(), &to.sin6_addr) == 1 &&
           Send(handle_, reinterpret_cast<const sockaddr*>(&to), sizeof to, bytes);
  }
  const auto address = ParseIpv4(host);
  return address && SendTo(*address, port, bytes);
}

std::optional<UdpSocket::Source> UdpSocket::ReceiveInto(std::span<std::uint8_t> buffer, int timeoutMs) const {
  pollfd p{ToNative(handle_), POLLIN, 0};
  // Zero is a timeout and a negative value an error, which on POSIX includes a wait broken by a
  // signal. Callers see no difference.
  if (PollOne(&p, timeoutMs) <= 0) {
    return std::nullopt;
  }
  sockaddr_storage from{};
  Source source;
#ifdef _WIN32
  AddressLength length = sizeof from;
  const auto n = ::recvfrom(ToNative(handle_), reinterpret_cast<char*>(buffer.data()), static_cast<int>(buffer.size()),
                            0, reinterpret_cast<sockaddr*>(&from), &length);
  if (n >= 0) {
    source.Length = static_cast<std::size_t>(n);
  } else if (LastError() == WSAEMSGSIZE) {
    source.Length = buffer.size(); // Winsock fills the buffer and reports the rest as lost
  } else {
    return std::nullopt;
  }
#else
  iovec io{buffer.data(), buffer.size()};
  // Aligned because the CMSG macros read cmsghdr structures directly out of these bytes.
  alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(in_pktinfo))> control{};
  msghdr message{};
  message.msg_name = &from;
  message.msg_namelen = sizeof from;
  message.msg_iov = &io;
  message.msg_iovlen = 1;
  message.msg_control = control.data();
  message.msg_controllen = control.size();
  // recvmsg instead of recvfrom, since only it also delivers the control data with the destination
  // address.
  const auto n = ::recvmsg(ToNative(handle_), &message, 0);
  // Zero is no error here: an empty datagram is valid and comes back with Length 0.
  if (n < 0) {
    return std::nullopt;
  }
  source.Length = std::min(static_cast<std::size_t>(n), buffer.size());
  for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
    if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
      // Copied out, since the data behind a control header need not be aligned for the structure.
      in_pktinfo info{};
      std::memcpy(&info, CMSG_DATA(c), sizeof info);
      source.Destination = ntohl(info.ipi_addr.s_addr);
    }
  }
#endif
  // An IPv6 sender does not fit the 32-bit Address, which stays 0, so only its port is reported.
  if (from.ss_family == AF_INET6) {
    source.Port = ntohs(reinterpret_cast<const sockaddr_in6*>(&from)->sin6_port);
  } else {
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(&from);
    source.Address = ntohl(v4->sin_addr.s_addr);
    source.Port = ntohs(v4->sin_port);
  }
  return source;
}

// Allocates 64 KiB on each call and hands it over cut to the datagram's length. A loop that
// receives often can reuse one buffer with ReceiveInto.
std::optional<UdpSocket::Datagram> UdpSocket::Receive(int timeoutMs) const {
  std::vector<std::uint8_t> buffer(65536);
  const auto source = ReceiveInto(buffer, timeoutMs);
  if (!source) {
    return std::nullopt;
  }
  buffer.resize(source->Length);
  return Datagram{std::move(buffer), source->Port};
}

} // namespace tessaro::support
