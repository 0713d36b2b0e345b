#pragma once

// The one UDP endpoint of the program: it holds a local port, sends datagrams
// from it, and receives on listener threads (one per bound socket) that hand
// each datagram to the main thread and wait until it has been handled there.
//
// The owner decides how the main thread is woken (SetWakeMainLoop, called from a
// listener) and runs the deliveries there with RunPendingDeliveries. Open,
// close, send and every delivery happen on the main thread. The two callbacks
// are set while the endpoint is closed (std::logic_error otherwise), so no
// listener ever sees one change.

#include "socket_platform.h"

#include <atomic>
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
  SenderAddress Peer; // sender of the last datagram received here
  UniqueSocket Handle;
};

class UdpEndpoint {
public:
  static constexpr std::size_t BufferSize = 8192;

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
  void SendBuffer(std::uint32_t address, std::uint16_t port, std::span<const std::uint8_t> bytes);
  void SendBuffer(std::string_view host, std::uint16_t port, std::span<const std::uint8_t> bytes);

  // Runs on the main thread for each datagram; the bytes live for the call
  // only. Writing Active false from inside it is deferred: the call returns at
  // once, Active still reads true, and the endpoint closes as soon as the
  // outermost delivery returns (writing Active true in between cancels it).
  // The endpoint must not be destroyed from inside its own delivery.
  void SetOnUDPRead(ReadHandler handler);

  // Called from a listener thread when deliveries start waiting; it must make
  // the main thread call RunPendingDeliveries soon.
  void SetWakeMainLoop(std::function<void()> wake);

  // Runs the handed-over datagrams, in order, one at a time.
  void RunPendingDeliveries();

  const std::vector<std::unique_ptr<SocketBinding>>& Bindings() const { return bindings_; }

private:
  struct Delivery;

  void Open();
  void StartListeners();
  void Close();
  void StopListeners();
  void Listen(SocketBinding& binding);
  bool HandOff(Delivery& delivery);
  void RunOneDelivery(std::unique_lock<std::mutex>& lock);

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

  std::mutex mutex_;
  std::condition_variable delivered_; // listeners wait for their delivery
  std::condition_variable listenerEnded_;
  Delivery* queueHead_ = nullptr;
  Delivery* queueTail_ = nullptr;
  // Written under the mutex; listeners also read it between datagrams.
  std::atomic<bool> stopping_{false};
  bool lingering_ = false;     // the main thread waits briefly for the next hand-off
  std::atomic<int> queued_{0}; // the queue's length, for that wait
  std::size_t listenersEnded_ = 0;
};

} // namespace tessaro::net
