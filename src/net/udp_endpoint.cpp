#include "udp_endpoint.h"

#include "socket_errors.h"

#include <array>
#include <atomic>
#include <charconv>
#include <chrono>

namespace tessaro::net {
namespace {

// A listener wakes at least this often even when nothing arrives.
constexpr int ListenerWaitMs = 1000;

// Checks of a finished delivery before a listener blocks (a few microseconds).
constexpr int SpinBeforeBlocking = 4000;

// How long the main thread waits after a delivery for the next hand-off.
constexpr auto LingerAfterDelivery = std::chrono::microseconds(30);

// Four decimal octets 0..255; no name lookup.
bool ParseDottedQuad(std::string_view text, std::uint32_t& address) {
  address = 0;
  for (int i = 0; i < 4; ++i) {
    unsigned octet = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), octet);
    if (error != std::errc() || end == text.data() || octet > 255) {
      return false;
    }
    address = address << 8 | octet;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    if (i < 3) {
      if (text.empty() || text.front() != '.') {
        return false;
      }
      text.remove_prefix(1);
    }
  }
  return text.empty();
}

void ThrowOnError(int error) {
  if (error != 0) {
    RaiseSocketError(error);
  }
}

} // namespace

// One datagram waiting for the main thread; it lives on its listener's stack.
struct UdpEndpoint::Delivery {
  std::span<const std::uint8_t> Data;
  const SocketBinding* Binding = nullptr;
  Delivery* Next = nullptr;
  bool Done = false;                 // under the mutex, for the blocking wait
  std::atomic<bool> Finished{false}; // the same, for the spin before it
};

struct UdpEndpoint::Listener {
  SocketBinding* Binding = nullptr;
  std::thread Thread;
};

UdpEndpoint::UdpEndpoint() = default;

UdpEndpoint::~UdpEndpoint() { Close(); }

void UdpEndpoint::SetBroadcastEnabled(bool enabled) {
  if (enabled == broadcastEnabled_) {
    return;
  }
  broadcastEnabled_ = enabled;
  if (Active()) {
    for (const auto& binding : bindings_) {
      ThrowOnError(SetBroadcast(binding->Handle.Get(), enabled));
    }
  }
}

void UdpEndpoint::SetActive(bool active) {
  if (active == Active()) {
    return;
  }
  if (active) {
    Open();
  } else {
    Close();
  }
}

void UdpEndpoint::Open() {
  if (bindings_.empty()) {
    bindings_.push_back(std::make_unique<SocketBinding>());
    if (Ipv6Offered()) {
      bindings_.push_back(std::make_unique<SocketBinding>());
      bindings_.back()->Family = AddressFamily::IPv6;
    }
    for (auto& binding : bindings_) {
      binding->Port = defaultPort_;
    }
  }

  // Sockets stay owned here until everything succeeded, so a failed attempt
  // closes every socket it made.
  std::vector<UniqueSocket> sockets;
  for (const auto& binding : bindings_) {
    UniqueSocket& socket = sockets.emplace_back();
    ThrowOnError(OpenDatagramSocket(binding->Family, socket));
    ThrowOnError(SetReuseAddress(socket.Get(), false));
    if (binding->Family == AddressFamily::IPv6) {
      ThrowOnError(SetIpv6Only(socket.Get()));
    }
    if (BindAny(socket.Get(), binding->Family, binding->Port) != 0) {
      throw EIdCouldNotBindSocket();
    }
    // Applied before the listeners start, so a refusal leaves nothing running.
    if (broadcastEnabled_) {
      ThrowOnError(SetBroadcast(socket.Get(), true));
    }
  }
  ThrowOnError(stopSignal_.Create());

  stopping_ = false;
  stopRequested_ = false;
  listenersEnded_ = 0;
  for (std::size_t i = 0; i < bindings_.size(); ++i) {
    bindings_[i]->Handle = std::move(sockets[i]);
    auto& listener = *listeners_.emplace_back(std::make_unique<Listener>());
    listener.Binding = bindings_[i].get();
    listener.Thread = std::thread([this, &listener] { Listen(listener); });
  }
  current_ = bindings_.front().get();
}

void UdpEndpoint::Close() {
  if (!Active()) {
    return;
  }
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  stopRequested_ = true;
  stopSignal_.Signal();
  {
    // Deliveries handed over before the stop still run, so a listener blocked
    // in a hand-off can end.
    std::unique_lock lock(mutex_);
    while (listenersEnded_ < listeners_.size()) {
      if (queueHead_ != nullptr) {
        RunOneDelivery(lock);
      } else {
        listenerEnded_.wait(lock);
      }
    }
  }
  for (auto& listener : listeners_) {
    listener->Thread.join();
  }
  listeners_.clear();
  for (auto& binding : bindings_) {
    binding->Handle.Reset();
  }
  stopSignal_.Close();
  current_ = nullptr;
}

void UdpEndpoint::Listen(Listener& listener) {
  std::array<std::uint8_t, BufferSize> buffer;
  SocketBinding& binding = *listener.Binding;
  SenderAddress sender;
  while (true) {
    const ReceiveOutcome outcome = WaitAndReceive(binding.Handle.Get(), stopSignal_, ListenerWaitMs, buffer, sender);
    if (outcome.Status == ReceiveStatus::Woken || stopRequested_.load(std::memory_order_relaxed)) {
      break;
    }
    // Errors, oversized and empty datagrams are dropped without a word.
    if (outcome.Status != ReceiveStatus::Datagram || outcome.Length == 0) {
      continue;
    }
    binding.Peer = sender;
    Delivery delivery{std::span(buffer.data(), outcome.Length), &binding};
    if (!HandOff(delivery)) {
      break;
    }
  }
  std::lock_guard lock(mutex_);
  ++listenersEnded_;
  listenerEnded_.notify_all();
}

bool UdpEndpoint::HandOff(Delivery& delivery) {
  bool wake = false;
  {
    std::unique_lock lock(mutex_);
    if (stopping_) {
      return false;
    }
    // The main thread is woken once per batch: only when the queue was empty
    // and the main thread is not already waiting for this hand-off.
    wake = queueHead_ == nullptr && !lingering_;
    (queueHead_ == nullptr ? queueHead_ : queueTail_->Next) = &delivery;
    queueTail_ = &delivery;
    queued_.fetch_add(1, std::memory_order_release);
  }
  if (wake && WakeMainLoop) {
    WakeMainLoop();
  }
  // The handler usually takes microseconds: a short spin saves the sleep and
  // wake-up of a blocking wait on most datagrams.
  for (int spin = 0; spin < SpinBeforeBlocking; ++spin) {
    if (delivery.Finished.load(std::memory_order_acquire)) {
      return true;
    }
  }
  std::unique_lock lock(mutex_);
  delivered_.wait(lock, [&delivery] { return delivery.Done; });
  return true;
}

void UdpEndpoint::RunPendingDeliveries() {
  std::unique_lock lock(mutex_);
  while (queueHead_ != nullptr) {
    RunOneDelivery(lock);
    if (queueHead_ != nullptr) {
      continue;
    }
    // A listener with more datagrams queued hands the next one over within
    // microseconds; waiting that long here saves a wake-up of the event loop
    // per datagram. Handlers run outside this wait, so nested event loops
    // are woken as usual.
    lingering_ = true;
    lock.unlock();
    const auto until = std::chrono::steady_clock::now() + LingerAfterDelivery;
    while (queued_.load(std::memory_order_acquire) == 0 && std::chrono::steady_clock::now() < until) {
    }
    lock.lock();
    lingering_ = false;
  }
}

void UdpEndpoint::RunOneDelivery(std::unique_lock<std::mutex>& lock) {
  Delivery* delivery = queueHead_;
  queueHead_ = delivery->Next;
  queued_.fetch_sub(1, std::memory_order_relaxed);
  if (queueHead_ == nullptr) {
    queueTail_ = nullptr;
  }
  lock.unlock();
  try {
    if (OnUDPRead) {
      OnUDPRead(delivery->Data, *delivery->Binding);
    }
  } catch (...) {
    // An error of the handler is dropped; delivery goes on.
  }
  lock.lock();
  delivery->Done = true;
  delivery->Finished.store(true, std::memory_order_release);
  delivered_.notify_all();
}

void UdpEndpoint::SendBuffer(std::string_view AHost, std::uint16_t APort, std::span<const std::uint8_t> ABuffer) {
  std::uint32_t address = 0;
  if (!ParseDottedQuad(AHost, address)) {
    RaiseSocketError(WsaEInval);
  }
  SetActive(true);
  if (ABuffer.empty()) {
    return;
  }
  std::size_t sent = 0;
  const int error = SendTo(current_->Handle.Get(), address, APort, ABuffer, sent);
  if (error == WsaEMsgSize) {
    throw EIdPackageSizeTooBig();
  }
  ThrowOnError(error);
  if (sent != ABuffer.size()) {
    throw EIdNotAllBytesSent();
  }
}

} // namespace tessaro::net
