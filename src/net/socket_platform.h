#pragma once

// Every call into the host's socket interface goes through here, so the
// endpoint itself is the same on every host. Functions that can fail return
// a Windows Sockets error number, 0 meaning success.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro::net {

#ifdef _WIN32
using NativeSocket = std::uintptr_t;
constexpr NativeSocket InvalidSocket = ~NativeSocket{0};
#else
using NativeSocket = int;
constexpr NativeSocket InvalidSocket = -1;
#endif

enum class AddressFamily { IPv4, IPv6 };

// Owns one socket and closes it when it goes.
class UniqueSocket {
public:
  UniqueSocket() = default;
  explicit UniqueSocket(NativeSocket s) : socket_(s) {}
  UniqueSocket(UniqueSocket&& other) noexcept : socket_(other.Release()) {}
  UniqueSocket& operator=(UniqueSocket&& other) noexcept {
    if (this != &other) {
      Reset();
      socket_ = other.Release();
    }
    return *this;
  }
  UniqueSocket(const UniqueSocket&) = delete;
  UniqueSocket& operator=(const UniqueSocket&) = delete;
  ~UniqueSocket() { Reset(); }

  NativeSocket Get() const { return socket_; }
  bool IsOpen() const { return socket_ != InvalidSocket; }
  NativeSocket Release() {
    const NativeSocket s = socket_;
    socket_ = InvalidSocket;
    return s;
  }
  void Reset(); // closes it

private:
  NativeSocket socket_ = InvalidSocket;
};

// Keeps the host's socket library started while any endpoint exists. A
// library that did not start is reported when the endpoint opens, where every
// socket error is shown.
class SocketLibrary {
public:
  SocketLibrary();
  ~SocketLibrary(); // NOLINT(performance-trivially-destructible): not trivial with Winsock
  SocketLibrary(const SocketLibrary&) = delete;
  SocketLibrary& operator=(const SocketLibrary&) = delete;

  // 0, or the error number with which the library refused to start.
  int StartupError() const { return startupError_; }

private:
  int startupError_ = 0;
};

// Wakes every thread waiting in WaitForDatagramOrWake on it at once, and stays set
// for them until Drain: the endpoint never drains its stop signal, the event
// loop's waker drains its own on each wake-up. Only Signal can set it.
class WakeSignal {
public:
  WakeSignal() = default;
  ~WakeSignal() { Close(); }
  WakeSignal(const WakeSignal&) = delete;
  WakeSignal& operator=(const WakeSignal&) = delete;

  int Create(); // error number
  void Signal();
  void Drain(); // unsets it
  void Close();

  // Host handles: the two ends of a pipe on POSIX, two loopback sockets
  // connected to each other on Windows; Native[0] is the one waited on.
  std::array<std::intptr_t, 2> Native{-1, -1};
};

// Sender of the last datagram, kept in place so receiving allocates nothing.
struct SenderAddress {
  std::array<char, 46> Ip{};
  std::uint16_t Port = 0;
  std::string_view IpText() const { return std::string_view(Ip.data()); }
};

enum class ReceiveStatus { Datagram, Truncated, NoneQueued, Failed, Woken };

struct ReceiveOutcome {
  ReceiveStatus Status;
  std::size_t Length;
  // The interface index of the adapter the datagram came in through; 0 where
  // the system does not say (see EnableArrivalAdapter).
  unsigned Adapter = 0;
};

int OpenDatagramSocket(AddressFamily family, UniqueSocket& result);
int SetReuseAddress(NativeSocket s, bool on);
int SetIpv6Only(NativeSocket s);
int SetBroadcast(NativeSocket s, bool on);
// Asks an IPv4 socket to tell, with each datagram, the adapter it came in
// through (IP_PKTINFO).
int EnableArrivalAdapter(NativeSocket s);
int BindAny(NativeSocket s, AddressFamily family, std::uint16_t port);
bool Ipv6Offered();

// Asks for a receive buffer of `bytes`; `granted` is what the system gave
// (Linux caps the request and reports twice what it keeps for its own use).
int SetReceiveBuffer(NativeSocket s, int bytes, int& granted);

// Makes the calling thread yield to the program's other threads when they
// compete for a processor: a listener that reads ahead under a flood must not
// take the main thread's time.
void LowerThisThreadsPriority();

// A network adapter that a broadcast can leave through: up (and, on Linux,
// connected), not loopback, with an IPv4 address (its first one, first octet in bits 31..24).
struct NetworkAdapter {
  unsigned Index = 0; // the system's interface index
  std::string Name;   // as the system shows it (UTF-8)
  std::uint32_t Address = 0;
  int PrefixLength = 0;
};

// One IPv4 address of an adapter of this PC: an adapter with two addresses
// gives two, and adapters that are down or loopback are listed too.
struct AdapterAddress {
  NetworkAdapter Adapter; // with this address and its prefix
  bool Up = false;        // up and, on Linux, connected
  bool Loopback = false;
  // An adapter into a network: up and not loopback.
  bool Connected() const { return Up && !Loopback; }
};

// Every IPv4 address of every adapter; nothing when they cannot be listed
// (no descriptor left, say), which is not the same as none.
std::optional<std::vector<AdapterAddress>> ListAdapterAddresses();
// The same, none when they cannot be listed.
std::vector<AdapterAddress> AdapterAddresses();

// Every adapter a broadcast can leave through, once each, with its first
// address; none when they cannot be listed.
std::vector<NetworkAdapter> BroadcastAdapters();

// An entry of the system's neighbour (ARP) table that holds a MAC address:
// a host on that adapter's segment answered for the address, now or a while
// ago.
struct Neighbour {
  unsigned Index = 0; // the adapter's interface index
  std::uint32_t Address = 0;
  std::array<std::uint8_t, 6> Mac{};
  // The host confirmed it lately (reachable); an entry kept from an older
  // answer (stale, or being checked again) is not.
  bool Reachable = false;
  // How long ago the host last confirmed it, where the system says (Linux).
  std::optional<std::chrono::milliseconds> ConfirmedAgo;
};
// The table's entries that hold a MAC; nothing when the table cannot be read.
std::optional<std::vector<Neighbour>> ReadNeighbourTable();

// A send that would wait for room fails at once instead.
int SetNonBlocking(NativeSocket s);

// Sends one IPv4 datagram; `address` has its first octet in bits 31..24.
// Through adapter 0 the routing table chooses the way out; through any other
// index the datagram leaves by that adapter, the limited broadcast included.
int SendTo(NativeSocket s, unsigned adapterIndex, std::uint32_t address, std::uint16_t port,
           std::span<const std::uint8_t> bytes, std::size_t& sent);

// One datagram of a batch: the caller's room for it, what came, and when it
// was read.
struct ReceivedDatagram {
  std::span<std::uint8_t> Room;
  ReceiveOutcome Outcome{ReceiveStatus::NoneQueued, 0};
  SenderAddress Sender;
  std::chrono::steady_clock::time_point ReadAt;
};

// The most datagrams ReceiveQueued takes in one call.
constexpr std::size_t MostReceivedAtOnce = 64;

// The datagrams already queued on the socket, one per slot of the batch and
// at most MostReceivedAtOnce, without waiting: how many slots it filled, each
// a Datagram, or Truncated when it was longer than its room. 0 when none was
// queued or the read failed.
std::size_t ReceiveQueued(NativeSocket s, std::span<ReceivedDatagram> batch);

// Waits, with no timeout, until the socket has a datagram (Datagram) or the
// wake signal is set (Woken); Failed when the wait itself fails.
ReceiveStatus WaitForDatagramOrWake(NativeSocket s, const WakeSignal& wake);

} // namespace tessaro::net
