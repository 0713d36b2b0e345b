#pragma once

// The one UDP endpoint of the program: it holds a local port, sends datagrams
// from it, and receives on listener threads (one per bound socket) that read
// ahead into a bounded queue, from which the main thread delivers each
// datagram, once, in the order of arrival.
//
// The owner decides how the main thread is woken (SetWakeMainLoop, called from a
// listener) and runs the deliveries there with RunPendingDeliveries. Open,
// close, send and every delivery happen on the main thread. The two callbacks
// are set while the endpoint is closed (std::logic_error otherwise), so no
// listener ever sees one change.

#include "read_ahead_queue.h"
#include "socket_platform.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string_view>
#include <thread>
#include <vector>

namespace tessaro::net {

struct SocketBinding {
  AddressFamily Family = AddressFamily::IPv4;
  std::uint16_t Port = 0;
  SenderAddress Peer;                               // sender of the last datagram delivered from here
  std::chrono::steady_clock::time_point ReceivedAt; // when a listener read that datagram
  unsigned ArrivalAdapter = 0;                      // its adapter's interface index; 0 when unknown
  int ReceiveBufferBytes = 0;                       // what the system granted of the size asked
  UniqueSocket Handle;
};

class UdpEndpoint {
public:
  static constexpr std::size_t BufferSize = 8192;
  // The receive buffer asked of the system: room for a burst of a thousand
  // replies while a listener is not reading. Systems may grant less.
  static constexpr int ReceiveBufferAsked = 4 * 1024 * 1024;
  // What listeners may read ahead of the main thread; a listener that finds
  // the queue full waits, and the socket's own buffer fills instead.
  static constexpr std::size_t ReadAheadDatagrams = 4096;
  static constexpr std::size_t ReadAheadBytes = std::size_t{2} * 1024 * 1024;
  // One turn of deliveries ends after this many datagrams or this long,
  // whichever comes first, so that a flood leaves the event loop its timers,
  // painting and input between turns.
  static constexpr std::size_t DeliveriesPerTurn = 256;
  static constexpr std::chrono::microseconds DeliveryTurn{500};

  using ReadHandler = std::function<void(std::span<const std::uint8_t> data, const SocketBinding& binding)>;

  UdpEndpoint();
  ~UdpEndpoint();
  UdpEndpoint(const UdpEndpoint&) = delete;
  UdpEndpoint& operator=(const UdpEndpoint&) = delete;

  std::uint16_t DefaultPort() const { return defaultPort_; }
  void SetDefaultPort(std::uint16_t port) { defaultPort_ = port; }

  bool BroadcastEnabled() const { return broadcastEnabled_; }
  void SetBroadcastEnabled(bool enabled);

  bool Active() const { return current_ != nullptr; }
  void SetActive(bool active);

  // Sends one datagram to an IPv4 address (bits 31..24 the first octet), or
  // to a dotted IPv4 text, opening the endpoint first when it is closed.
  // The limited broadcast goes out once through each adapter of
  // BroadcastAdapters, and where the routing table says when there is none or
  // it failed through every one; it fails only when that fails too.
  void SendBuffer(std::uint32_t address, std::uint16_t port, std::span<const std::uint8_t> bytes);
  void SendBuffer(std::string_view host, std::uint16_t port, std::span<const std::uint8_t> bytes);
  // The same, but a limited broadcast leaves only through these adapters
  // (interface indexes) among BroadcastAdapters; none of them there is the
  // error of an unreachable network. An empty list: every adapter.
  void SendBuffer(std::uint32_t address, std::uint16_t port, std::span<const std::uint8_t> bytes,
                  std::span<const unsigned> throughAdapters);

  // Runs on the main thread for each datagram; the bytes live for the call
  // only. Writing Active false from inside it is deferred: the call returns at
  // once, Active still reads true, and the endpoint closes as soon as the
  // outermost delivery returns (writing Active true in between cancels it).
  // The endpoint must not be destroyed from inside its own delivery.
  void SetOnUDPRead(ReadHandler handler);

  // Called from a listener thread when a datagram waits and the main thread
  // is not delivering; it must make the main thread call RunPendingDeliveries
  // soon.
  void SetWakeMainLoop(std::function<void()> wake);

  // Runs the datagrams read so far, in order, one at a time, for one turn;
  // when some are left it calls the wake-up again and returns, so the owner's
  // loop runs everything else waiting before the next turn.
  void RunPendingDeliveries();

  // How many datagrams the listeners have read and the main thread has not
  // delivered yet.
  std::size_t QueuedDatagrams();

  const std::vector<std::unique_ptr<SocketBinding>>& Bindings() const { return bindings_; }

  // The adapters the last limited broadcast went out through (none when the
  // routing table chose the way).
  const std::vector<NetworkAdapter>& BroadcastAdaptersAsked() const { return adaptersAsked_; }

private:
  void Open();
  void StartListeners();
  void Close();
  void StopListeners();
  void Listen(SocketBinding& binding, std::uint8_t* room);
  bool ReadAhead(std::span<const ReceivedDatagram> batch, SocketBinding& binding);
  void Deliver(std::span<const std::uint8_t> bytes, const ReadAheadQueue::Arrival& arrival);
  int SendOnce(unsigned adapterIndex, std::uint32_t address, std::uint16_t port, std::span<const std::uint8_t> bytes);

  SocketLibrary library_;
  std::uint16_t defaultPort_ = 0;
  bool broadcastEnabled_ = false;
  std::vector<std::unique_ptr<SocketBinding>> bindings_;
  SocketBinding* current_ = nullptr;
  std::vector<std::thread> listeners_; // one per binding while open
  WakeSignal stopSignal_;
  ReadHandler onUDPRead_;
  std::function<void()> wakeMainLoop_;
  int deliveriesRunning_ = 0; // main thread only, like the two below
  bool closing_ = false;
  bool closeDeferred_ = false;

  std::vector<NetworkAdapter> adaptersAsked_;

  std::mutex mutex_;
  std::condition_variable roomToReadAhead_; // listeners wait for it when the queue is full
  std::condition_variable listenerEnded_;
  ReadAheadQueue readAhead_{ReadAheadDatagrams, ReadAheadBytes};
  // Written under the mutex; listeners also read it between datagrams.
  std::atomic<bool> stopping_{false};
  std::size_t listenersEnded_ = 0;
};

} // namespace tessaro::net
