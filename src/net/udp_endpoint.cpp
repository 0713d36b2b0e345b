#include "udp_endpoint.h"

#include "socket_errors.h"

#include <array>
#include <atomic>
#include <charconv>
#include <chrono>
#include <stdexcept>
#include <string>
#include <system_error>

namespace tessaro::net {
namespace {

// Why the spin and the linger: a handler takes microseconds, while putting a
// thread to sleep and waking it takes tens. So a listener spins this many
// checks (a few microseconds) for its delivery to finish before it blocks,
// and the main thread, after a delivery, waits this long for the listener's
// next hand-off instead of going back to the event loop and being woken
// through it once per datagram. Together they let a burst of replies pass
// without a sleep and a wake-up per datagram on either side.
constexpr int SpinBeforeBlocking = 4000;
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
  std::atomic<bool> Done{false}; // written under the mutex; read in the spin without it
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

void UdpEndpoint::SetOnUDPRead(ReadHandler handler) {
  if (Active()) {
    throw std::logic_error("the endpoint's read handler is set while it is closed");
  }
  onUDPRead_ = std::move(handler);
}

void UdpEndpoint::SetWakeMainLoop(std::function<void()> wake) {
  if (Active()) {
    throw std::logic_error("the endpoint's wake-up is set while it is closed");
  }
  wakeMainLoop_ = std::move(wake);
}

void UdpEndpoint::SetActive(bool active) {
  if (active) {
    closeDeferred_ = false;
  }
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
  for (std::size_t i = 0; i < bindings_.size(); ++i) {
    bindings_[i]->Handle = std::move(sockets[i]);
  }

  // A thread that cannot start (a process limit, say) undoes the whole open:
  // the listeners already running stop, and every socket closes.
  try {
    StartListeners();
  } catch (const std::system_error& error) {
    StopListeners();
    throw EIdException(std::string("受信スレッドを開始できませんでした。\r\n") + error.what());
  } catch (...) {
    StopListeners();
    throw;
  }
  current_ = bindings_.front().get();
}

void UdpEndpoint::StartListeners() {
  stopping_ = false;
  listenersEnded_ = 0;
  listeners_.reserve(bindings_.size());
  for (const auto& binding : bindings_) {
    listeners_.emplace_back([this, &binding = *binding] { Listen(binding); });
  }
}

void UdpEndpoint::Close() {
  if (!Active() || closing_) {
    return;
  }
  // A listener waits for the delivery that is running now, so closing here
  // would wait for itself.
  if (deliveriesRunning_ > 0) {
    closeDeferred_ = true;
    return;
  }
  closing_ = true;
  StopListeners();
  current_ = nullptr;
  closing_ = false;
  closeDeferred_ = false;
}

void UdpEndpoint::StopListeners() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  stopSignal_.Signal();
  {
    // Deliveries handed over before the stop still run (or, in a failed open,
    // are let go unrun), so a listener blocked in a hand-off can end.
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
    listener.join();
  }
  listeners_.clear();
  for (auto& binding : bindings_) {
    binding->Handle.Reset();
  }
  stopSignal_.Close();
}

void UdpEndpoint::Listen(SocketBinding& binding) {
  std::array<std::uint8_t, BufferSize> buffer;
  SenderAddress sender;
  // Only the stop flag ends a listener: a wake-up without it changes nothing.
  while (!stopping_.load(std::memory_order_relaxed)) {
    const ReceiveOutcome outcome = WaitAndReceive(binding.Handle.Get(), stopSignal_, buffer, sender);
    // Wake-ups, errors, oversized and empty datagrams, and a datagram gone by
    // the read are dropped without a word.
    if (outcome.Status != ReceiveStatus::Datagram || outcome.Length == 0 || stopping_.load(std::memory_order_relaxed)) {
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
  if (wake && wakeMainLoop_) {
    wakeMainLoop_();
  }
  for (int spin = 0; spin < SpinBeforeBlocking; ++spin) {
    if (delivery.Done.load(std::memory_order_acquire)) {
      return true;
    }
  }
  std::unique_lock lock(mutex_);
  delivered_.wait(lock, [&delivery] { return delivery.Done.load(std::memory_order_relaxed); });
  return true;
}

void UdpEndpoint::RunPendingDeliveries() {
  std::unique_lock lock(mutex_);
  while (queueHead_ != nullptr) {
    RunOneDelivery(lock);
    if (closeDeferred_ && deliveriesRunning_ == 0) {
      lock.unlock();
      Close();
      return;
    }
    if (queueHead_ != nullptr) {
      continue;
    }
    // Handlers run outside this wait, so nested event loops are woken as usual.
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
  // Only an open endpoint delivers: a failed open lets its hand-offs go unrun.
  if (current_ != nullptr && onUDPRead_) {
    ++deliveriesRunning_;
    try {
      onUDPRead_(delivery->Data, *delivery->Binding);
    } catch (...) {
      // An error of the handler is dropped; delivery goes on.
    }
    --deliveriesRunning_;
  }
  lock.lock();
  delivery->Done.store(true, std::memory_order_release);
  delivered_.notify_all();
}

void UdpEndpoint::SendBuffer(std::string_view host, std::uint16_t port, std::span<const std::uint8_t> bytes) {
  std::uint32_t address = 0;
  if (!ParseDottedQuad(host, address)) {
    RaiseSocketError(WsaEInval);
  }
  SendBuffer(address, port, bytes);
}

void UdpEndpoint::SendBuffer(std::uint32_t address, std::uint16_t port, std::span<const std::uint8_t> bytes) {
  SetActive(true);
  if (bytes.empty()) {
    return;
  }
  std::size_t sent = 0;
  const int error = SendTo(current_->Handle.Get(), address, port, bytes, sent);
  if (error == WsaEMsgSize) {
    throw EIdPackageSizeTooBig();
  }
  ThrowOnError(error);
  if (sent != bytes.size()) {
    throw EIdNotAllBytesSent();
  }
}

} // namespace tessaro::net
