#include "request_cycle.h"

#include "address_text.h"
#include "event_loop_delivery.h"
#include "reply_gate.h"
#include "socket_platform.h"
#include "udp_endpoint.h"

#include <array>

namespace tessaro {

namespace {
constexpr std::uint32_t BroadcastAddress = 0xFFFFFFFF;
}

RequestCycle::RequestCycle(QObject* parent)
    : QObject(parent), endpoint_(std::make_unique<net::UdpEndpoint>()), table_([this] { emit DeviceListChanged(); }) {
  // A coarse timer may end the window up to 5% early; the window is a full
  // ReplyWindowMs.
  replyTimer_.setTimerType(Qt::PreciseTimer);
  replyTimer_.setInterval(ReplyWindowMs);
  replyTimer_.start();
  connect(&replyTimer_, &QTimer::timeout, this, &RequestCycle::EndReplyWindow);
  endpoint_->SetOnUDPRead([this](std::span<const std::uint8_t> data, const net::SocketBinding& binding) {
    AcceptDatagram(data, binding.ReceivedAt);
  });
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

void RequestCycle::OpenReplyWindow() {
  replyTimer_.stop();
  replyTimer_.setInterval(replyWindowMs_);
  replyTimer_.start();
  replyWindowEnds_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(replyWindowMs_);
  replyWaiting_ = true;
  droppedReplies_ = 0;
}

void RequestCycle::Broadcast(const DiscoveryPacket& request) {
  requestSentAt_ = std::chrono::steady_clock::now();
  endpoint_->SendBuffer(BroadcastAddress, DeviceUdpPort, request);
}

std::vector<std::string> RequestCycle::AdaptersAsked() const {
  std::vector<std::string> texts;
  for (const net::NetworkAdapter& adapter : endpoint_->BroadcastAdaptersAsked()) {
    texts.push_back(adapter.Name + " " + QString::fromStdU16String(FormatIpv4(adapter.Address)).toStdString() + "/" +
                    std::to_string(adapter.PrefixLength));
  }
  return texts;
}

void RequestCycle::SendSearchRequest() {
  OpenReplyWindow();
  Broadcast(BuildSearchRequest());
}

void RequestCycle::SendSetRequest(const DiscoveryPacket& record) {
  OpenReplyWindow();
  Broadcast(BuildSetRequest(record));
}

void RequestCycle::AcceptDatagram(std::span<const std::uint8_t> bytes,
                                  std::chrono::steady_clock::time_point receivedAt) {
  if (receivedAt < requestSentAt_ || receivedAt >= replyWindowEnds_) {
    return;
  }
  const bool full = table_.DeviceCount() == MaxDevices;
  if (const auto packet = AdmitReply(bytes, replyWaiting_, table_)) {
    if (full && ClassifyPacket(*packet) == PacketKind::SearchReply) {
      ++droppedReplies_;
    }
    emit ReplyAccepted(*packet);
  }
}

void RequestCycle::EndReplyWindow() {
  replyTimer_.stop();
  replyWaiting_ = false;
  emit ReplyWindowEnded(table_.DeviceCount(), droppedReplies_);
}

} // namespace tessaro
