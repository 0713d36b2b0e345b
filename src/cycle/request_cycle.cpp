#include "request_cycle.h"

#include "address_text.h"
#include "cycle_log.h"
#include "event_loop_delivery.h"
#include "reply_gate.h"
#include "segment_probe.h"
#include "socket_errors.h"
#include "socket_platform.h"
#include "udp_endpoint.h"

#include <algorithm>
#include <array>

namespace tessaro {

namespace {
constexpr std::uint32_t BroadcastAddress = 0xFFFFFFFF;
// The replies of one window remembered to know their copies: far above any
// site, and a flood of forged replies takes no more memory than this.
constexpr std::size_t RepliesRemembered = 65536;
// Runs a call into the endpoint and throws its error as the cycle's own.
template <class Call> void AsNetworkFailure(Call call) {
  try {
    call();
  } catch (const net::EIdCouldNotBindSocket& error) {
    throw NetworkFailure(NetworkFailure::Cause::PortInUse, 0, error.what());
  } catch (const net::EIdSocketError& error) {
    throw NetworkFailure(NetworkFailure::Cause::SocketError, error.LastError(), error.what());
  } catch (const net::EIdNotAllBytesSent& error) {
    throw NetworkFailure(NetworkFailure::Cause::NotSentWhole, 0, error.what());
  } catch (const net::EIdPackageSizeTooBig& error) {
    throw NetworkFailure(NetworkFailure::Cause::NotSentWhole, 0, error.what());
  } catch (const net::EIdException& error) {
    throw NetworkFailure(NetworkFailure::Cause::Other, 0, error.what());
  }
}

Adapter FromNet(const net::NetworkAdapter& adapter) {
  return {adapter.Index, adapter.Name, adapter.Address, adapter.PrefixLength};
}

// Where a datagram came in, for the log.
QString ArrivalText(unsigned index, const std::map<unsigned, Adapter>& known) {
  if (index == 0) {
    return QStringLiteral("an adapter the system does not name");
  }
  const auto adapter = known.find(index);
  return adapter != known.end() ? QString::fromStdString(AdapterText(adapter->second))
                                : QStringLiteral("adapter %1").arg(index);
}

QString MacText(const DiscoveryPacket& packet) { return QString::fromStdU16String(FormatMac(MacBytes(packet))); }

// What a datagram that passed the gate is, for the log.
QString PacketText(const DiscoveryPacket& packet) {
  switch (ClassifyPacket(packet)) {
  case PacketKind::SearchReply:
    return QStringLiteral("search reply from ") + MacText(packet);
  case PacketKind::SetReply:
    return QStringLiteral("set reply from ") + MacText(packet);
  case PacketKind::Other:
    break;
  }
  return QStringLiteral("no reply (direction %1, command %2): nothing takes it")
      .arg(packet[DirectionOffset])
      .arg(packet[CommandOffset]);
}

// Why the gate let a datagram through to nobody, for the log.
const char* WhyNoReply(std::span<const std::uint8_t> bytes, bool replyWindowOpen) {
  if (!replyWindowOpen) {
    return "no reply window is open";
  }
  return bytes.size() != PacketSize ? "not the size of a discovery packet" : "no discovery packet's signature";
}

// An IPv4 address as the socket layer writes a sender's.
std::string DottedQuad(std::uint32_t address) {
  const std::u16string text = FormatIpv4(address);
  return {text.begin(), text.end()};
}

bool AnyAdapterConnected() { return std::ranges::any_of(net::AdapterAddresses(), &net::AdapterAddress::Connected); }

// The adapters a request sent the routing table's way may have left through:
// loopback alone when no adapter is connected, else any that is up.
std::vector<unsigned> ArrivalAdaptersOfTheRoutingTable(std::span<const net::AdapterAddress> addresses) {
  const bool connected = std::ranges::any_of(addresses, &net::AdapterAddress::Connected);
  std::vector<unsigned> indexes;
  for (const net::AdapterAddress& a : addresses) {
    if ((connected ? a.Up : a.Loopback) && std::ranges::count(indexes, a.Adapter.Index) == 0) {
      indexes.push_back(a.Adapter.Index);
    }
  }
  return indexes;
}

} // namespace

RequestCycle::RequestCycle(QObject* parent) : QObject(parent), endpoint_(std::make_unique<net::UdpEndpoint>()) {
  // A coarse timer may end the window up to 5% early; the window is a full
  // ReplyWindowMs.
  replyTimer_.setTimerType(Qt::PreciseTimer);
  replyTimer_.setInterval(ReplyWindowMs);
  replyTimer_.start();
  connect(&replyTimer_, &QTimer::timeout, this, &RequestCycle::EndReplyWindow);
  endpoint_->SetOnUDPRead(
      [this](std::span<const std::uint8_t> data, const net::SocketBinding& binding) { AcceptDatagram(data, binding); });
}

void RequestCycle::DeliverReplies() {
  // Its wake-up takes file descriptors, which may have run out: it is made
  // where opening the endpoint may fail anyway, and tried again next time.
  if (!delivering_) {
    DeliverOnEventLoop(*endpoint_, this);
    delivering_ = true;
  }
}

RequestCycle::~RequestCycle() { Stop(); }

void RequestCycle::Stop() { endpoint_->SetActive(false); }

void RequestCycle::Start() {
  AsNetworkFailure([this] {
    DeliverReplies();
    endpoint_->SetDefaultPort(HostUdpPort);
    endpoint_->SetBroadcastEnabled(true);
    endpoint_->SetActive(true);
  });
  replyTimer_.stop();
  replyWaiting_ = false;
}

void RequestCycle::OpenReplyWindow() {
  replyTimer_.stop();
  replyTimer_.setInterval(replyWindowMs_);
  replyTimer_.start();
  replyWindowEnds_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(replyWindowMs_);
  replyWaiting_ = true;
  heardInWindow_.clear();
}

void RequestCycle::Broadcast(const DiscoveryPacket& request, std::span<const unsigned> throughAdapters) {
  asked_.clear();
  arrivalAdapters_.clear();
  requestSentAt_ = std::chrono::steady_clock::now();
  try {
    AsNetworkFailure([&] {
      DeliverReplies(); // a send opens a closed endpoint
      endpoint_->SendBuffer(BroadcastAddress, DeviceUdpPort, request, throughAdapters);
    });
  } catch (const NetworkFailure& failure) {
    // Unplugged: no adapter could take it, which a technician reads better
    // than a socket error.
    if (failure.Why == NetworkFailure::Cause::SocketError && !AnyAdapterConnected()) {
      throw NetworkFailure(NetworkFailure::Cause::NoAdapter, failure.SocketError, failure.what());
    }
    throw;
  }
  const char* what = request[CommandOffset] == CmdSearch ? "search request" : "set request";
  for (const net::NetworkAdapter& adapter : endpoint_->BroadcastAdaptersAsked()) {
    asked_.push_back(FromNet(adapter));
    knownAdapters_[adapter.Index] = asked_.back();
    arrivalAdapters_.push_back(adapter.Index);
    qCDebug(NetLog).noquote() << "sent a" << what << "to 255.255.255.255 port" << DeviceUdpPort << "through"
                              << QString::fromStdString(AdapterText(asked_.back()));
  }
  const std::vector<net::AdapterAddress> addresses = net::AdapterAddresses();
  thisPc_.clear();
  for (const net::AdapterAddress& a : addresses) {
    thisPc_.insert(DottedQuad(a.Adapter.Address));
  }
  // Where no adapter took it the routing table chose the way: through
  // loopback when no adapter is connected, else through one of them.
  controllersOnLoopback_ = asked_.empty() && std::ranges::none_of(addresses, &net::AdapterAddress::Connected);
  if (asked_.empty()) {
    arrivalAdapters_ = ArrivalAdaptersOfTheRoutingTable(addresses);
    qCDebug(NetLog).noquote() << "sent a" << what << "to 255.255.255.255 port" << DeviceUdpPort
                              << "where the routing table sends it (no adapter took it)";
  }
}

std::vector<std::string> RequestCycle::AdaptersAsked() const {
  std::vector<std::string> texts;
  texts.reserve(asked_.size());
  for (const Adapter& adapter : asked_) {
    texts.push_back(AdapterText(adapter));
  }
  return texts;
}

const Adapter* RequestCycle::KnownAdapter(unsigned index) const {
  const auto known = knownAdapters_.find(index);
  return known != knownAdapters_.end() ? &known->second : nullptr;
}

std::vector<Adapter> RequestCycle::ThisPcAddresses() {
  std::vector<Adapter> addresses;
  for (const net::AdapterAddress& a : net::AdapterAddresses()) {
    if (!a.Loopback) {
      addresses.push_back(FromNet(a.Adapter));
    }
  }
  return addresses;
}

std::vector<AddressProbe> RequestCycle::ProbeAddresses(std::span<const AddressToProbe> addresses) {
  std::vector<net::ProbeQuery> queries;
  queries.reserve(addresses.size());
  for (const AddressToProbe& address : addresses) {
    queries.push_back({address.Address, address.Through});
  }
  std::vector<AddressProbe> probes;
  for (const net::ProbeAnswer& answer : net::ProbeSegment(queries, std::chrono::milliseconds(ProbeWaitMs))) {
    AddressProbe probe;
    switch (answer.Result) {
    case net::ProbeAnswer::Outcome::NoAdapter:
      probe.Result = AddressProbe::Outcome::NoAdapter;
      break;
    case net::ProbeAnswer::Outcome::NotAsked:
      probe.Result = AddressProbe::Outcome::NotAsked;
      break;
    case net::ProbeAnswer::Outcome::Silent:
      probe.Result = AddressProbe::Outcome::Silent;
      break;
    case net::ProbeAnswer::Outcome::Answered:
      probe.Result = AddressProbe::Outcome::Answered;
      break;
    case net::ProbeAnswer::Outcome::Unchecked:
      probe.Result = AddressProbe::Outcome::Unchecked;
      break;
    }
    probe.AnsweredBy = answer.Mac;
    probe.AskedThrough = FromNet(answer.AskedThrough);
    probes.push_back(std::move(probe));
  }
  return probes;
}

void RequestCycle::SendSearchRequest() {
  knownAdapters_.clear();
  OpenReplyWindow();
  Broadcast(BuildSearchRequest(), {});
}

void RequestCycle::SendSetRequest(const DiscoveryPacket& record, std::span<const unsigned> heardThrough) {
  OpenReplyWindow();
  const DiscoveryPacket request = BuildSetRequest(record);
  const auto sendThrough = [&](std::span<const unsigned> adapters) {
    Broadcast(request, adapters);
    // Its answer may come in through any of them: a laptop bridged into one
    // LAN twice answers ARP for either address on either adapter.
    for (const unsigned adapter : heardThrough) {
      if (KnownAdapter(adapter) != nullptr && std::ranges::count(arrivalAdapters_, adapter) == 0) {
        arrivalAdapters_.push_back(adapter);
      }
    }
  };
  for (std::size_t i = 0; i + 1 < heardThrough.size(); ++i) {
    try {
      sendThrough(heardThrough.subspan(i, 1));
      return;
    } catch (const NetworkFailure& failure) {
      qCDebug(NetLog).noquote() << "the set request did not go out through adapter" << heardThrough[i] << "("
                                << failure.what() << "), so through the next it was heard through";
    }
  }
  sendThrough(heardThrough.empty() ? heardThrough : heardThrough.last(1));
}

void RequestCycle::AcceptDatagram(std::span<const std::uint8_t> bytes, const net::SocketBinding& binding) {
  qCDebug(NetLog).noquote() << "received" << bytes.size() << "bytes from" << binding.Peer.IpText().data() << "port"
                            << binding.Peer.Port << "through" << ArrivalText(binding.ArrivalAdapter, knownAdapters_);
  if (binding.ReceivedAt < requestSentAt_ || binding.ReceivedAt >= replyWindowEnds_) {
    qCDebug(CycleLog) << "dropped:"
                      << (binding.ReceivedAt < requestSentAt_ ? "read before the request went out"
                                                              : "read after the reply window");
    return;
  }
  // A controller answers where it was asked: anything through another way
  // (another adapter, loopback from a local process, IPv6) is no reply.
  if (std::ranges::count(arrivalAdapters_, binding.ArrivalAdapter) == 0) {
    qCDebug(CycleLog) << "dropped: came in where the request did not go";
    return;
  }
  // A controller never has this PC's address: a local program that answers
  // would otherwise speak for any controller, its own echo included.
  if (!controllersOnLoopback_ && FromThisPc(binding.Peer.IpText())) {
    qCDebug(CycleLog) << "dropped: sent from this PC's own address";
    return;
  }
  const unsigned adapter = asked_.empty() ? 0 : binding.ArrivalAdapter;
  // Through several adapters into one LAN, each controller answers each
  // copy of the request, and a broadcast reply is heard on every adapter.
  const bool copiesExpected = asked_.size() > 1 && replyWaiting_ && IsDiscoveryPacket(bytes.data(), bytes.size());
  std::pair<std::string, DiscoveryPacket> key;
  if (copiesExpected) {
    key.first = std::string(binding.Peer.IpText());
    std::ranges::copy(bytes, key.second.begin());
    if (heardInWindow_.contains(key)) {
      qCDebug(CycleLog).noquote() << "passed on as a copy, already heard through another adapter:"
                                  << PacketText(key.second);
      emit CopyHeard(key.second, adapter);
      return;
    }
  }
  const auto packet = AdmitReply(bytes, replyWaiting_);
  if (!packet) {
    qCDebug(CycleLog) << "dropped:" << WhyNoReply(bytes, replyWaiting_);
    return;
  }
  if (copiesExpected && heardInWindow_.size() < RepliesRemembered) {
    heardInWindow_.insert(std::move(key));
  }
  qCDebug(CycleLog).noquote() << "passed on:" << PacketText(*packet);
  emit ReplyAccepted(*packet, adapter);
}

bool RequestCycle::FromThisPc(std::string_view sender) const {
  // Every 127.x address is this PC's, listed or not.
  return sender.starts_with("127.") || thisPc_.contains(std::string(sender));
}

void RequestCycle::EndReplyWindow() {
  replyTimer_.stop();
  replyWaiting_ = false;
  emit ReplyWindowEnded();
}

} // namespace tessaro
