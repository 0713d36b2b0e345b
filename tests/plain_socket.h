/*
 * Opens one datagram socket per object, binds it in the constructor, and then sends to literal
 * addresses or waits for a single datagram. The handle type, close, poll and length type are
 * chosen per platform at the top of the class, so the sending and receiving code is written once.
 * A failed bind is recorded and nothing more, so a test that needs its port has to ask Bound()
 * before relying on it.
 */
#pragma once

// A plain UDP socket as the peer of the endpoint in tests, on POSIX sockets
// or Winsock.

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

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessaro::test {

class PlainSocket {
public:
#ifdef _WIN32
  using Handle = SOCKET;
  static int Close(Handle s) { return ::closesocket(s); }
  static int Poll(pollfd* p, int timeoutMs) { return ::WSAPoll(p, 1, timeoutMs); }
  using Length = int;
#else
  using Handle = int;
  static int Close(Handle s) { return ::close(s); }
  static int Poll(pollfd* p, int timeoutMs) { return ::poll(p, 1, timeoutMs); }
  using Length = socklen_t;
#endif

  explicit PlainSocket(std::uint16_t port = 0, int family = AF_INET) : family_(family) {
#ifdef _WIN32
    // Winsock counts its startups, so each object starts it for itself and the destructor gives
    // that one count back.
    WSADATA data;
    ::WSAStartup(MAKEWORD(2, 2), &data);
#endif
    fd_ = ::socket(family, SOCK_DGRAM, 0);
    // Without SO_BROADCAST the system refuses a send to a broadcast address.
    const int on = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&on), sizeof on);
    if (family == AF_INET6) {
      ::setsockopt(fd_, IPPROTO_IPV6, IPV6_V6ONLY, reinterpret_cast<const char*>(&on), sizeof on);
      sockaddr_in6 a{};
      a.sin6_family = AF_INET6;
      // Port 0 lets the system pick a free port; the zeroed address binds to all local interfaces.
      a.sin6_port = htons(port);
      bound_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    } else {
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_port = htons(port);
      bound_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
  }
  ~PlainSocket() {
    Close(fd_);
#ifdef _WIN32
    ::WSACleanup();
#endif
  }
  // A copy would hold the same handle, and the second destructor would close it again.
  PlainSocket(const PlainSocket&) = delete;
  PlainSocket& operator=(const PlainSocket&) = delete;

  bool Bound() const { return bound_; }

  void SendTo(const std::string& host, std::uint16_t port, const std::vector<std::uint8_t>& bytes) const {
    const auto* data = reinterpret_cast<const char*>(bytes.data());
    if (family_ == AF_INET6) {
      sockaddr_in6 a{};
      a.sin6_family = AF_INET6;
      a.sin6_port = htons(port);
      ::inet_pton(AF_INET6, host.c_str(), &a.sin6_addr);
      ::sendto(fd_, data, static_cast<int>(bytes.size()), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
    } else {
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_port = htons(port);
      ::inet_pton(AF_INET, host.c_str(), &a.sin_addr);
      ::sendto(fd_, data, static_cast<int>(bytes.size()), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
  }

  struct Received {
    std::vector<std::uint8_t> Bytes;
    std::uint16_t SourcePort;
  };

  std::optional<Received> Receive(int timeoutMs) const {
    pollfd p{fd_, POLLIN, 0};
    // Zero means the time ran out and a negative result an error; both return empty before
    // recvfrom, which would otherwise block.
    if (Poll(&p, timeoutMs) <= 0) {
      return std::nullopt;
    }
    // Larger than the largest UDP payload, so no datagram is cut short. An empty datagram gives n
    // = 0 and comes back as a value with no bytes, unlike a timeout.
    std::vector<std::uint8_t> buffer(65536);
    sockaddr_in from{};
    Length length = sizeof from;
    const auto n = ::recvfrom(fd_, reinterpret_cast<char*>(buffer.data()), static_cast<int>(buffer.size()), 0,
                              reinterpret_cast<sockaddr*>(&from), &length);
    if (n < 0) {
      return std::nullopt;
    }
    buffer.resize(static_cast<std::size_t>(n));
    return Received{buffer, ntohs(from.sin_port)};
  }

private:
  int family_;
  Handle fd_;
  bool bound_ = false;
};

} // namespace tessaro::test
