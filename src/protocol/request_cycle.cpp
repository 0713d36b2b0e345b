#include "request_cycle.h"

#include "socket_errors.h"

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

void DeliverOnEventLoop(net::UdpEndpoint& endpoint, QObject* context) { new EventLoopWaker(endpoint, context); }

RequestCycle::RequestCycle(QObject* parent) : QObject(parent), table_([this] { emit DeviceListChanged(); }) {
  // A coarse timer may end the window up to 5% early; the window is a full
  // ReplyWindowMs.
  Timer1.setTimerType(Qt::PreciseTimer);
  Timer1.setInterval(ReplyWindowMs);
  Timer1.start();
  connect(&Timer1, &QTimer::timeout, this, &RequestCycle::Timer1Timer);
  IdUDPServer1.SetOnUDPRead(
      [this](std::span<const std::uint8_t> data, const net::SocketBinding&) { IdUDPServer1UDPRead(data); });
  DeliverOnEventLoop(IdUDPServer1, this);
}

RequestCycle::~RequestCycle() { IdUDPServer1.SetActive(false); }

void RequestCycle::Start() {
  table_.Clear();
  IdUDPServer1.SetDefaultPort(HostUdpPort);
  IdUDPServer1.SetBroadcastEnabled(true);
  IdUDPServer1.SetActive(true);
  Timer1.stop();
  replyWaiting_ = false;
}

void RequestCycle::OpenReplyWindow() {
  Timer1.stop();
  Timer1.setInterval(replyWindowMs_);
  Timer1.start();
  replyWaiting_ = true;
}

void RequestCycle::Broadcast(const DiscoveryPacket& request) {
  IdUDPServer1.SendBuffer(BroadcastHost, DeviceUdpPort, request);
  for (const std::string& host : extraDestinations_) {
    IdUDPServer1.SendBuffer(host, DeviceUdpPort, request);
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

void RequestCycle::IdUDPServer1UDPRead(std::span<const std::uint8_t> data) {
  if (!replyWaiting_ || !IsDiscoveryPacket(data.data(), data.size())) {
    return;
  }
  DiscoveryPacket packet;
  std::copy(data.begin(), data.end(), packet.begin());
  table_.HandleReply(packet);
  emit ReplyAccepted(packet);
}

void RequestCycle::Timer1Timer() {
  Timer1.stop();
  replyWaiting_ = false;
  emit ReplyWindowEnded(table_.DeviceCount());
}

} // namespace tessaro
