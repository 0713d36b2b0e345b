#include "udp_socket.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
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
int CloseNative(Native s) { return ::closesocket(s); }
int PollOne(pollfd* p, int timeoutMs) { return ::WSAPoll(p, 1, timeoutMs); }
#else
using Native = int;
using AddressLength = socklen_t;
int CloseNative(Native s) { return ::close(s); }
int PollOne(pollfd* p, int timeoutMs) { return ::poll(p, 1, timeoutMs); }
#endif

Native ToNative(std::intptr_t handle) { return static_cast<Native>(handle); }

bool Send(std::intptr_t handle, const sockaddr* to, AddressLength length, std::span<const std::uint8_t> bytes) {
  const auto sent = ::sendto(ToNative(handle), reinterpret_cast<const char*>(bytes.data()),
                             static_cast<int>(bytes.size()), 0, to, length);
  return sent >= 0 && static_cast<std::size_t>(sent) == bytes.size();
}

sockaddr_in Ipv4(std::uint32_t address, std::uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(address);
  return a;
}

} // namespace

UdpSocket::UdpSocket(std::uint16_t port, Family family) : family_(family) {
#ifdef _WIN32
  WSADATA data;
  ::WSAStartup(MAKEWORD(2, 2), &data);
#endif
  const int on = 1;
  const auto* option = reinterpret_cast<const char*>(&on);
  if (family == Family::Ipv6) {
    const Native s = ::socket(AF_INET6, SOCK_DGRAM, 0);
    handle_ = static_cast<std::intptr_t>(s);
    ::setsockopt(s, IPPROTO_IPV6, IPV6_V6ONLY, option, sizeof on);
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_port = htons(port);
    bound_ = ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  } else {
    const Native s = ::socket(AF_INET, SOCK_DGRAM, 0);
    handle_ = static_cast<std::intptr_t>(s);
    ::setsockopt(s, SOL_SOCKET, SO_BROADCAST, option, sizeof on);
    const sockaddr_in a = Ipv4(INADDR_ANY, port);
    bound_ = ::bind(s, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
  }
}

UdpSocket::~UdpSocket() {
  CloseNative(ToNative(handle_));
#ifdef _WIN32
  ::WSACleanup();
#endif
}

bool UdpSocket::SendTo(std::uint32_t address, std::uint16_t port, std::span<const std::uint8_t> bytes) const {
  const sockaddr_in to = Ipv4(address, port);
  return Send(handle_, reinterpret_cast<const sockaddr*>(&to), sizeof to, bytes);
}

bool UdpSocket::SendTo(const std::string& host, std::uint16_t port, std::span<const std::uint8_t> bytes) const {
  if (family_ == Family::Ipv6) {
    sockaddr_in6 to{};
    to.sin6_family = AF_INET6;
    to.sin6_port = htons(port);
    return ::inet_pton(AF_INET6, host.c_str(), &to.sin6_addr) == 1 &&
           Send(handle_, reinterpret_cast<const sockaddr*>(&to), sizeof to, bytes);
  }
  in_addr address{};
  return ::inet_pton(AF_INET, host.c_str(), &address) == 1 && SendTo(ntohl(address.s_addr), port, bytes);
}

std::optional<UdpSocket::Source> UdpSocket::ReceiveInto(std::span<std::uint8_t> buffer, int timeoutMs) const {
  pollfd p{ToNative(handle_), POLLIN, 0};
  if (PollOne(&p, timeoutMs) <= 0) {
    return std::nullopt;
  }
  sockaddr_storage from{};
  AddressLength length = sizeof from;
  const auto n = ::recvfrom(ToNative(handle_), reinterpret_cast<char*>(buffer.data()), static_cast<int>(buffer.size()),
                            0, reinterpret_cast<sockaddr*>(&from), &length);
  if (n < 0) {
    return std::nullopt;
  }
  Source source;
  source.Length = static_cast<std::size_t>(n);
  if (from.ss_family == AF_INET6) {
    source.Port = ntohs(reinterpret_cast<const sockaddr_in6*>(&from)->sin6_port);
  } else {
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(&from);
    source.Address = ntohl(v4->sin_addr.s_addr);
    source.Port = ntohs(v4->sin_port);
  }
  return source;
}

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
