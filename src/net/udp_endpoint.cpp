#include "udp_endpoint.h"

#include "address_text.h"
#include "socket_errors.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

namespace tessaro::net {
namespace {

constexpr std::uint32_t LimitedBroadcast = 0xFFFFFFFF;
// SendOnce's result when the stack took fewer bytes than were given.
constexpr int ShortSend = -1;

void ThrowOnError(int error) {
  if (error != 0) {
    RaiseSocketError(error);
  }
}

[[noreturn]] void RaiseSendFailure(int failure) {
  if (failure == ShortSend) {
    throw EIdNotAllBytesSent();
  }
  if (failure == WsaEMsgSize) {
    throw EIdPackageSizeTooBig();
  }
  RaiseSocketError(failure);
}

} // namespace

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
  if (library_.StartupError() != 0) {
    RaiseSocketError(library_.StartupError());
  }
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
    // Without it every datagram's adapter is unknown, and replies are taken
    // as they come.
    if (binding->Family == AddressFamily::IPv4) {
      EnableArrivalAdapter(socket.Get());
    }
    // A smaller buffer than asked still works: the listener reads ahead.
    binding->ReceiveBufferBytes = 0;
    SetReceiveBuffer(socket.Get(), ReceiveBufferAsked, binding->ReceiveBufferBytes);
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
    // Room for one batch, taken here, where a failure undoes the open, and
    // written only as far as datagrams come.
    auto room = std::make_unique_for_overwrite<std::uint8_t[]>(MostReceivedAtOnce * BufferSize);
    listeners_.emplace_back([this, &binding = *binding, room = std::move(room)] { Listen(binding, room.get()); });
  }
}

void UdpEndpoint::Close() {
  if (!Active() || closing_) {
    return;
  }
  // A handler never sees its endpoint close under it: the close waits until
  // the delivery returns, and Active reads true until then.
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
  roomToReadAhead_.notify_all();
  {
    std::unique_lock lock(mutex_);
    listenerEnded_.wait(lock, [this] { return listenersEnded_ == listeners_.size(); });
    // What is still queued is never delivered.
    readAhead_.Clear();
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

void UdpEndpoint::Listen(SocketBinding& binding, std::uint8_t* room) {
  std::array<ReceivedDatagram, MostReceivedAtOnce> batch;
  for (std::size_t i = 0; i < batch.size(); ++i) {
    batch[i].Room = std::span(room + i * BufferSize, BufferSize);
  }
  LowerThisThreadsPriority();
  // Only the stop flag ends a listener: a wake-up without it changes nothing.
  while (!stopping_.load(std::memory_order_relaxed)) {
    // What has gathered is read at once: a listener below the main thread's
    // priority then needs a processor once per batch, not per datagram.
    const std::size_t count = ReceiveQueued(binding.Handle.Get(), batch);
    if (count == 0) {
      WaitForDatagramOrWake(binding.Handle.Get(), stopSignal_);
    } else if (!ReadAhead(std::span(batch).first(count), binding)) {
      break;
    } else if (count == batch.size()) {
      // A full batch: as many were waiting as one read takes, under a flood
      // more. Without a yield the listener would keep the processor for a
      // whole time slice, and the main thread's timers with it.
      std::this_thread::yield();
    }
  }
  std::lock_guard lock(mutex_);
  ++listenersEnded_;
  listenerEnded_.notify_all();
}

bool UdpEndpoint::ReadAhead(std::span<const ReceivedDatagram> batch, SocketBinding& binding) {
  bool wake = false;
  for (const ReceivedDatagram& datagram : batch) {
    // Oversized and empty datagrams are dropped without a word.
    if (datagram.Outcome.Status != ReceiveStatus::Datagram || datagram.Outcome.Length == 0) {
      continue;
    }
    const auto bytes = datagram.Room.first(datagram.Outcome.Length);
    // The lock is held for one datagram at a time: a listener below the
    // main thread's priority, preempted while it holds the lock, would keep
    // the main thread waiting for it.
    std::unique_lock lock(mutex_);
    // The main thread hears of what is queued before this listener waits for
    // it to make room.
    if (!readAhead_.HasRoomFor(bytes.size()) && std::exchange(wake, false) && wakeMainLoop_) {
      lock.unlock();
      wakeMainLoop_();
      lock.lock();
    }
    roomToReadAhead_.wait(lock, [&] { return stopping_ || readAhead_.HasRoomFor(bytes.size()); });
    if (stopping_) {
      return false;
    }
    // The main thread is woken once per batch, when it had nothing queued; a
    // queue that was not empty has its next turn asked for already.
    wake = wake || readAhead_.Empty();
    readAhead_.Push(bytes, {&binding, datagram.Sender, datagram.ReadAt, datagram.Outcome.Adapter});
  }
  if (wake && wakeMainLoop_) {
    wakeMainLoop_();
  }
  return true;
}

void UdpEndpoint::RunPendingDeliveries() {
  // Taken out of the queue before it is delivered, so that a delivery that
  // runs an event loop of its own cannot meet its datagram again.
  std::array<std::uint8_t, BufferSize> bytes;
  const auto turnEnds = std::chrono::steady_clock::now() + DeliveryTurn;
  std::size_t delivered = 0;
  std::unique_lock lock(mutex_);
  // No listener wakes the loop for a queue that is not empty: the next turn
  // is asked for here, before the first delivery (a handler that runs an
  // event loop of its own finds it there) and after the last.
  bool wakeForMore = !readAhead_.Empty();
  // A close asked for inside a delivery that runs a loop of its own ends the
  // loop's turns too: nothing more is delivered before it takes effect.
  while (!readAhead_.Empty() && !closeDeferred_ && delivered < DeliveriesPerTurn &&
         (delivered == 0 || std::chrono::steady_clock::now() < turnEnds)) {
    const ReadAheadQueue::Entry entry = readAhead_.Front();
    std::ranges::copy(entry.Bytes, bytes.begin());
    readAhead_.Pop();
    const bool more = !readAhead_.Empty();
    lock.unlock();
    if (std::exchange(wakeForMore, false) && more && wakeMainLoop_) {
      wakeMainLoop_();
    }
    Deliver(std::span(bytes.data(), entry.Bytes.size()), entry.From);
    ++delivered;
    if (closeDeferred_ && deliveriesRunning_ == 0) {
      Close(); // empties the queue
    }
    lock.lock();
  }
  const bool more = !readAhead_.Empty();
  lock.unlock();
  // A listener that found the queue full reads on once a turn has made room,
  // not after each datagram: under a flood it would otherwise wake for every
  // one and take the processor from the main thread.
  if (delivered > 0) {
    roomToReadAhead_.notify_all();
  }
  if (more && wakeMainLoop_) {
    wakeMainLoop_();
  }
}

std::size_t UdpEndpoint::QueuedDatagrams() {
  std::lock_guard lock(mutex_);
  return readAhead_.Size();
}

void UdpEndpoint::Deliver(std::span<const std::uint8_t> bytes, const ReadAheadQueue::Arrival& arrival) {
  // Only an open endpoint delivers.
  if (current_ == nullptr || !onUDPRead_) {
    return;
  }
  SocketBinding& binding = *arrival.Binding;
  binding.Peer = arrival.Sender;
  binding.ReceivedAt = arrival.ReceivedAt;
  binding.ArrivalAdapter = arrival.Adapter;
  ++deliveriesRunning_;
  try {
    onUDPRead_(bytes, binding);
  } catch (...) {
    // An error of the handler is dropped; delivery goes on.
  }
  --deliveriesRunning_;
}

void UdpEndpoint::SendBuffer(std::string_view host, std::uint16_t port, std::span<const std::uint8_t> bytes) {
  // An address as the dialog reads one, no name lookup; the empty text, which
  // the dialog takes for 0.0.0.0, names no host here.
  const auto address = host.empty() ? std::nullopt : ParseIpv4Text(std::u16string(host.begin(), host.end()));
  if (!address) {
    RaiseSocketError(WsaEInval);
  }
  SendBuffer(*address, port, bytes);
}

void UdpEndpoint::SendBuffer(std::uint32_t address, std::uint16_t port, std::span<const std::uint8_t> bytes) {
  SendBuffer(address, port, bytes, {});
}

void UdpEndpoint::SendBuffer(std::uint32_t address, std::uint16_t port, std::span<const std::uint8_t> bytes,
                             std::span<const unsigned> throughAdapters) {
  adaptersAsked_.clear();
  SetActive(true);
  if (bytes.empty()) {
    return;
  }
  // The routing table would send a limited broadcast out of one adapter only,
  // and controllers on the others would never hear it.
  int firstFailure = 0;
  if (address == LimitedBroadcast) {
    std::vector<NetworkAdapter> adapters = BroadcastAdapters();
    if (!throughAdapters.empty()) {
      std::erase_if(adapters,
                    [&](const NetworkAdapter& a) { return std::ranges::count(throughAdapters, a.Index) == 0; });
      if (adapters.empty()) {
        RaiseSocketError(WsaENetUnreach);
      }
    }
    for (const NetworkAdapter& adapter : adapters) {
      if (const int failure = SendOnce(adapter.Index, address, port, bytes); failure == 0) {
        adaptersAsked_.push_back(adapter);
      } else if (firstFailure == 0) {
        firstFailure = failure;
      }
    }
    if (!adaptersAsked_.empty()) {
      return;
    }
    // Where the controller is not, nothing is sent, not even by the routing
    // table's choice.
    if (!throughAdapters.empty()) {
      RaiseSendFailure(firstFailure);
    }
  }
  // With no such adapter, or none that took it (a system that cannot choose
  // one), the routing table chooses the way out (adapter 0).
  if (const int failure = SendOnce(0, address, port, bytes); failure != 0) {
    RaiseSendFailure(firstFailure != 0 ? firstFailure : failure);
  }
}

int UdpEndpoint::SendOnce(unsigned adapterIndex, std::uint32_t address, std::uint16_t port,
                          std::span<const std::uint8_t> bytes) {
  std::size_t sent = 0;
  if (const int error = SendTo(current_->Handle.Get(), adapterIndex, address, port, bytes, sent); error != 0) {
    return error;
  }
  return sent == bytes.size() ? 0 : ShortSend;
}

} // namespace tessaro::net
