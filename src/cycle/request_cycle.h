#pragma once

// The request cycle: every request opens a reply window of ReplyWindowMs, and
// only while it is open are received datagrams let through, as replies, to
// whoever keeps them: the window's table of 32, the command line's store.
// Runs on the main thread under a Qt event loop, with or without a window;
// the main window and the command line each own one.

#include "adapter.h"
#include "discovery_packet.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessaro {

namespace net {
class UdpEndpoint;
struct SocketBinding;
} // namespace net

// The port could not be opened or a request could not go out. what() is the
// endpoint's own text, which the window shows as it stands; the command line
// words the cause itself.
class NetworkFailure : public std::runtime_error {
public:
  enum class Cause {
    PortInUse,    // another program holds HostUdpPort
    SocketError,  // with its Windows Sockets number
    NotSentWhole, // the system took fewer bytes than a datagram has
    NoAdapter,    // no network adapter is connected: nothing could go out
    Other,        // the endpoint could not start listening
  };
  NetworkFailure(Cause cause, int socketError, const std::string& text)
      : std::runtime_error(text), Why(cause), SocketError(socketError) {}
  Cause Why;
  int SocketError; // 0 unless Cause::SocketError or NoAdapter
};

// What the segment says of an address that a controller is to take: a host
// that answers for it already holds it.
struct AddressProbe {
  enum class Outcome {
    NoAdapter, // this PC has no adapter up: nothing to ask through, nothing to say
    NotAsked,  // in no subnet of this PC's adapters: it could not be asked
    Silent,    // nobody answered
    Answered,  // a host answered since the probe began
    // This PC could not look, or holds only an older answer (AnsweredBy:
    // whose, or zeros) that nobody confirmed now: never to be taken as free.
    Unchecked,
  };
  Outcome Result = Outcome::NoAdapter;
  MacAddress AnsweredBy{};
  Adapter AskedThrough; // Silent, Answered, and Unchecked when it was asked
};

// An address to ask for, and the adapters of this PC that reach the
// controller taking it (interface indexes; none: any whose subnet holds it).
struct AddressToProbe {
  std::uint32_t Address = 0;
  std::vector<unsigned> Through;
};

// How long a probe waits for its answers, all addresses together: a host on
// the segment answers within milliseconds.
constexpr int ProbeWaitMs = 250;

class RequestCycle : public QObject {
  Q_OBJECT

public:
  explicit RequestCycle(QObject* parent = nullptr);
  ~RequestCycle() override;

  // Sets up and opens the endpoint on HostUdpPort with broadcast permission
  // (throws NetworkFailure), then closes the reply window. The timer runs
  // from construction until this succeeds, so a failed start still ends a
  // window, and the window reports its empty list ("検索結果 0 件"): wanted,
  // not a leftover.
  void Start();

  // Closes the endpoint; the next request opens it again.
  void Stop();

  // Opens the reply window and broadcasts the request. A send error is
  // thrown (NetworkFailure) after the window was opened; the window ends as
  // usual.
  void SendSearchRequest();
  // `heardThrough`: the adapters the controller was heard through; the
  // request leaves through the first of them that takes it, as each reaches
  // that one controller (a laptop bridged into one LAN twice gets one
  // request per controller, not two), and its answer counts through any of
  // them; empty: every adapter.
  void SendSetRequest(const DiscoveryPacket& record, std::span<const unsigned> heardThrough = {});

  // The adapters the last request went out through, each as "name
  // address/prefix"; none when the routing table chose the one way out.
  std::vector<std::string> AdaptersAsked() const;

  // An adapter that a request went out through since the last search, by
  // its interface index; nullptr for any other.
  const Adapter* KnownAdapter(unsigned index) const;

  // Every IPv4 address of this PC's adapters (not loopback), one entry each:
  // an address no controller may take.
  static std::vector<Adapter> ThisPcAddresses();

  // Asks the segment for each address at once (waits at most ProbeWaitMs);
  // one outcome per address, in order.
  static std::vector<AddressProbe> ProbeAddresses(std::span<const AddressToProbe> addresses);

  // The length of every later reply window; the window program keeps
  // ReplyWindowMs, the command line may wait longer for late controllers.
  void SetReplyWindowMs(int ms) { replyWindowMs_ = ms; }

  bool ReplyWaiting() const { return replyWaiting_; }

signals:
  // Every datagram the gate let through, with the adapter it came in
  // through; one through any other way than the request went is dropped
  // before the gate. The adapter is 0 where the request went through
  // loopback alone (a network with no adapter). When the request
  // went out through more than one adapter, a reply's byte-identical copies
  // from the same sender within the window come as CopyHeard instead: one
  // reply, heard through each.
  void ReplyAccepted(const tessaro::DiscoveryPacket& packet, unsigned adapter);
  void CopyHeard(const tessaro::DiscoveryPacket& packet, unsigned adapter);
  void ReplyWindowEnded();

private:
  // Hands the endpoint's datagrams to the event loop from now on, once.
  void DeliverReplies();
  // A received datagram through the reply gate; one read before the last
  // request went out answers an earlier one, and one read after the reply
  // window's end came too late even when the timer has not fired yet: both
  // are dropped.
  void AcceptDatagram(std::span<const std::uint8_t> bytes, const net::SocketBinding& binding);
  void OpenReplyWindow();
  void Broadcast(const DiscoveryPacket& request, std::span<const unsigned> throughAdapters);
  void EndReplyWindow();
  // Whether a sender's address is one of this PC's own.
  bool FromThisPc(std::string_view sender) const;

  std::unique_ptr<net::UdpEndpoint> endpoint_;
  QTimer replyTimer_;
  bool replyWaiting_ = false;
  bool delivering_ = false;                             // DeliverReplies has run
  std::chrono::steady_clock::time_point requestSentAt_; // taken just before the send
  std::chrono::steady_clock::time_point replyWindowEnds_;
  int replyWindowMs_ = ReplyWindowMs;
  std::vector<Adapter> asked_;                // by the last request
  std::vector<unsigned> arrivalAdapters_;     // the ways its replies may come in
  std::map<unsigned, Adapter> knownAdapters_; // since the last search
  std::set<std::string> thisPc_;              // this PC's addresses when the last request went out
  // The last request went through loopback alone (a network with no
  // adapter): the controllers are local programs there.
  bool controllersOnLoopback_ = false;
  // The replies of the window open now, by sender and bytes, when its
  // request went out through several adapters.
  std::set<std::pair<std::string, DiscoveryPacket>> heardInWindow_;
};

} // namespace tessaro
