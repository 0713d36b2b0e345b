#pragma once

// A plain UDP socket with broadcast permission, for the simulator, the flood
// tool, the benchmark and the tests, on POSIX sockets or Winsock. It is the
// peer of the program's endpoint, not a second endpoint: no threads, no
// hand-off, and a failed send or receive is only reported.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tessaro::support {

// IPv4 addresses as values, bits 31..24 the first octet.
constexpr std::uint32_t LoopbackAddress = 0x7F000001;
constexpr std::uint32_t BroadcastAddress = 0xFFFFFFFF;

// A plain dotted quad (as inet_pton takes it); nothing for anything else.
std::optional<std::uint32_t> ParseIpv4(const std::string& text);
std::string FormatIpv4(std::uint32_t address);

class UdpSocket {
public:
  enum class Family { Ipv4, Ipv6 };

  // Bound to the port on every address of the family (0: any free port).
  explicit UdpSocket(std::uint16_t port = 0, Family family = Family::Ipv4);
  ~UdpSocket();
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;

  // False when the port was taken (or no socket could be made); Error()
  // then gives the system's error number.
  bool Bound() const { return bound_; }
  int Error() const { return error_; }

  // To an IPv4 address, bits 31..24 the first octet (IPv4 sockets only).
  bool SendTo(std::uint32_t address, std::uint16_t port, std::span<const std::uint8_t> bytes) const;
  // To an address text of the socket's family.
  bool SendTo(const std::string& host, std::uint16_t port, std::span<const std::uint8_t> bytes) const;

  struct Source {
    std::size_t Length = 0;
    std::uint32_t Address = 0; // IPv4 senders only
    std::uint16_t Port = 0;
    std::uint32_t Destination = 0; // the address it was sent to: IPv4 on POSIX hosts only
  };
  // Waits up to timeoutMs (-1: without limit) for one datagram and reads it
  // into the buffer, cut to the buffer's size on every platform; nothing on
  // a timeout or an error.
  std::optional<Source> ReceiveInto(std::span<std::uint8_t> buffer, int timeoutMs) const;

  struct Datagram {
    std::vector<std::uint8_t> Bytes;
    std::uint16_t SourcePort = 0;
  };
  std::optional<Datagram> Receive(int timeoutMs) const;

private:
  Family family_;
  std::intptr_t handle_;
  bool bound_ = false;
  int error_ = 0;
};

} // namespace tessaro::support
