/*
 * Sends search and set requests over one UDP endpoint and takes replies only while a timed window
 * is open. Start readies the endpoint; each request then opens the window before it goes out.
 * Datagrams come from the endpoint's queue to the event loop, enter the device table and leave as
 * signals. The flag replyWaiting_ decides whether a datagram counts, and the timer's end clears
 * it.
 */
#include "request_cycle.h"

#include "event_loop_delivery.h"
#include "socket_errors.h"
#include "udp_endpoint.h"

#include <QSocketNotifier>

namespace tessaro {

namespace {
constexpr const char* BroadcastHost = "255.255.255.255";
}

namespace {

// A listener wakes the event loop through a pipe watched by a socket
// notifier: nothing is allocated per wake-up, and nothing but the endpoint's
// own queue passes between the threads.
class EventLoopWaker : public QObject {
public:
  EventLoopWaker(net::UdpEndpoint& endpoint, QObject* context) : QObject(context) {
    if (const int error = signal_.Create(); error != 0) {
      net::RaiseSocketError(error);
    }
    notifier_ = new QSocketNotifier(static_cast<qintptr>(signal_.Native[0]), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this, &endpoint] {
      // Drained before the deliveries run: one queued meanwhile signals again, whereas draining
      // afterwards could swallow its signal and leave it waiting.
      signal_.Drain();
      endpoint.RunPendingDeliveries();
    });
    endpoint.SetWakeMainLoop([this] { signal_.Signal(); });
  }

private:
  net::WakeSignal signal_;
  QSocketNotifier* notifier_ = nullptr;
};

} // namespace

// The context owns the waker as its QObject child. RequestCycle's endpoint_ is a member, so it is
// destroyed before the base class deletes the waker it signals.
void DeliverOnEventLoop(net::UdpEndpoint& endpoint, QObject* context) { new EventLoopWaker(endpoint, context); }

RequestCycle::RequestCycle(QObject* parent)
    : QObject(parent), endpoint_(std::make_unique<net::UdpEndpoint>()), table_([this] { emit DeviceListChanged(); }) {
  // A coarse timer may end the window up to 5% early; the window is a full
  // ReplyWindowMs.
  replyTimer_.setTimerType(Qt::PreciseTimer);
  replyTimer_.setInterval(ReplyWindowMs);
  replyTimer_.start();
  connect(&replyTimer_, &QTimer::timeout, this, &RequestCycle::EndReplyWindow);
  endpoint_->SetOnUDPRead(
      [this](std::span<const std::uint8_t> data, const net::SocketBinding&) { AcceptDatagram(data); });
  DeliverOnEventLoop(*endpoint_, this);
}

RequestCycle::~RequestCycle() { Stop(); }

void RequestCycle::Stop() { endpoint_->SetActive(false); }

void RequestCycle::Start() {
  table_.Clear();
  endpoint_->SetDefaultPort(HostUdpPort);
  endpoint_->SetBroadcastEnabled(true);
  endpoint_->SetActive(true);
  replyTimer_.stop();
  replyWaiting_ = false;
}

// A request sent while a window is open starts the full time anew, and ReplyWindowEnded comes once
// for both.
void RequestCycle::OpenReplyWindow() {
  replyTimer_.stop();
  replyTimer_.setInterval(replyWindowMs_);
  replyTimer_.start();
  replyWaiting_ = true;
}

void RequestCycle::Broadcast(const DiscoveryPacket& request) {
  endpoint_->SendBuffer(BroadcastHost, DeviceUdpPort, request);
  for (const std::string& host : extraDestinations_) {
    endpoint_->SendBuffer(host, DeviceUdpPort, request);
  }
}

void RequestCycle::SendSearchRequest() {
  OpenReplyWindow();
  Broadcast(BuildSearchRequest());
}

void RequestCycle::SendSetRequest(const DiscoveryPacket& record) {
  OpenReplyWindow();
  Broadcast(BuildSetRequest(record));
}

void RequestCycle::AcceptDatagram(std::span<const std::uint8_t> bytes) {
  if (!replyWaiting_ || !IsDiscoveryPacket(bytes.data(), bytes.size())) {
    return;
  }
  DiscoveryPacket packet;
  std::copy(bytes.begin(), bytes.end(), packet.begin());
  table_.HandleReply(packet);
  emit ReplyAccepted(packet);
}

void RequestCycle::EndReplyWindow() {
  replyTimer_.stop();
  // Cleared before the signal: a directly connected slot may send the next request, and clearing
  // afterwards would shut its new window at once.
  replyWaiting_ = false;
  emit ReplyWindowEnded(table_.DeviceCount());
}

} // namespace tessaro
