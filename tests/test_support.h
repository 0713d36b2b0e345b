#pragma once

// Plain sockets and event-loop helpers for tests that talk over the private
// network namespace.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tessaro::test {

// A plain UDP socket, bound to a port of the loopback namespace.
class PlainSocket {
public:
  explicit PlainSocket(std::uint16_t port = 0, int family = AF_INET) : family_(family) {
    fd_ = ::socket(family, SOCK_DGRAM, 0);
    const int on = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    if (family == AF_INET6) {
      ::setsockopt(fd_, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
      sockaddr_in6 a{};
      a.sin6_family = AF_INET6;
      a.sin6_port = htons(port);
      bound_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    } else {
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_port = htons(port);
      bound_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
  }
  ~PlainSocket() { ::close(fd_); }
  PlainSocket(const PlainSocket&) = delete;
  PlainSocket& operator=(const PlainSocket&) = delete;

  bool Bound() const { return bound_; }

  void SendTo(const std::string& host, std::uint16_t port, const std::vector<std::uint8_t>& bytes) const {
    if (family_ == AF_INET6) {
      sockaddr_in6 a{};
      a.sin6_family = AF_INET6;
      a.sin6_port = htons(port);
      ::inet_pton(AF_INET6, host.c_str(), &a.sin6_addr);
      ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
    } else {
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_port = htons(port);
      ::inet_pton(AF_INET, host.c_str(), &a.sin_addr);
      ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
  }

  struct Received {
    std::vector<std::uint8_t> Bytes;
    std::uint16_t SourcePort;
  };

  std::optional<Received> Receive(int timeoutMs) const {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) {
      return std::nullopt;
    }
    std::vector<std::uint8_t> buffer(65536);
    sockaddr_in from{};
    socklen_t length = sizeof from;
    const ssize_t n = ::recvfrom(fd_, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &length);
    if (n < 0) {
      return std::nullopt;
    }
    buffer.resize(static_cast<std::size_t>(n));
    return Received{buffer, ntohs(from.sin_port)};
  }

private:
  int family_;
  int fd_;
  bool bound_ = false;
};

// Runs a real event loop until the condition holds or the time is up.
inline bool RunLoopUntil(const std::function<bool()>& done, int timeoutMs = 3000) {
  QElapsedTimer elapsed;
  elapsed.start();
  QEventLoop loop;
  QTimer check;
  QObject::connect(&check, &QTimer::timeout, &loop, [&] {
    if (done() || elapsed.elapsed() > timeoutMs) {
      loop.quit();
    }
  });
  check.start(2);
  if (!done()) {
    loop.exec();
  }
  return done();
}

inline void RunLoopFor(int ms) {
  RunLoopUntil([] { return false; }, ms);
}

} // namespace tessaro::test
