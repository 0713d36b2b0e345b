// The request cycle end to end, without a window: the simulator answers.

#include "controller_fleet.h"
#include "controller_store.h"
#include "event_loop_delivery.h"
#include "numbered_burst.h"
#include "request_cycle.h"
#include "simulator.h"
#include "socket_errors.h"
#include "socket_platform.h"
#include "test_support.h"
#include "udp_endpoint.h"
#include "udp_socket.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

using namespace tessaro;
using tessaro::support::UdpSocket;
using tessaro::test::Simulator;

namespace {

// The cycle with a store behind it, fed as the window feeds its own.
struct Cycle : ::testing::Test {
  RequestCycle cycle;
  int refreshes = 0;     // replies that added or changed a controller
  int searchReplies = 0; // every search reply let through, repeats included
  ControllerStore devices;
  std::vector<int> windowsEnded;
  QElapsedTimer sinceRequest;
  qint64 windowEndedAfterMs = -1;
  QSignalSpy windowEnds{&cycle, &RequestCycle::ReplyWindowEnded};

  void SetUp() override {
    // The simulator answers at once here: a short window, but where a test
    // is about the window's length.
    cycle.SetReplyWindowMs(test::ShortReplyWindowMs);
    QObject::connect(&cycle, &RequestCycle::ReplyAccepted, [this](const DiscoveryPacket& reply, unsigned adapter) {
      const bool search = ClassifyPacket(reply) == PacketKind::SearchReply;
      searchReplies += search ? 1 : 0;
      refreshes += (search ? devices.Add(reply, adapter) : devices.TakeSetReply(reply, adapter)) ? 1 : 0;
    });
    QObject::connect(&cycle, &RequestCycle::CopyHeard, [this](const DiscoveryPacket& reply, unsigned adapter) {
      refreshes += devices.AddHeardThrough(reply, adapter) ? 1 : 0;
    });
    QObject::connect(&cycle, &RequestCycle::ReplyWindowEnded, [this] {
      windowsEnded.push_back(static_cast<int>(devices.Found().size()));
      windowEndedAfterMs = sinceRequest.elapsed();
    });
    cycle.Start();
    EXPECT_FALSE(cycle.ReplyWaiting());
  }

  void Search() {
    devices = {};
    sinceRequest.start();
    cycle.SendSearchRequest();
  }

  // Runs the event loop until `windows` reply windows have ended in all.
  bool WaitForWindowEnd(qsizetype windows = 1) {
    while (windowEnds.size() < windows) {
      if (!windowEnds.wait(5000)) {
        return false;
      }
    }
    return true;
  }

  std::vector<DiscoveryPacket> Slots() const {
    std::vector<DiscoveryPacket> found;
    for (const FoundController& controller : devices.Found()) {
      found.push_back(controller.Record);
    }
    return found;
  }
};

sim::FleetOptions FleetOf(int count) {
  sim::FleetOptions options;
  options.Count = count;
  return options;
}

// Waits, without running the event loop, until nothing is left in the
// system's IPv4 receive buffer of the port: a listener has read it ahead.
// Where the system does not show its buffers (/proc/net/udp), a while.
bool WaitUntilReadAhead(std::uint16_t port) {
  // Loopback hands a datagram over within the send; this is a margin.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream table("/proc/net/udp");
    if (!table) {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      return true;
    }
    // "sl local_address rem_address st tx_queue:rx_queue ..." in hex.
    std::string line;
    std::getline(table, line);
    bool queued = false;
    while (std::getline(table, line)) {
      std::istringstream fields(line);
      std::string slot, local, remote, state, queues;
      fields >> slot >> local >> remote >> state >> queues;
      if (std::stoul(local.substr(local.find(':') + 1), nullptr, 16) == port &&
          std::stoul(queues.substr(queues.find(':') + 1), nullptr, 16) != 0) {
        queued = true;
      }
    }
    if (!queued) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

} // namespace

TEST_F(Cycle, FindsEveryControllerByteForByteAndReportsTheCount) {
  cycle.SetReplyWindowMs(ReplyWindowMs);
  Simulator sim({"--count", "5"});
  Search();
  EXPECT_TRUE(cycle.ReplyWaiting());
  ASSERT_TRUE(WaitForWindowEnd());
  EXPECT_EQ(windowsEnded, std::vector<int>{5});
  EXPECT_GE(windowEndedAfterMs, 950);
  EXPECT_FALSE(cycle.ReplyWaiting());
  EXPECT_EQ(refreshes, 5);
  EXPECT_EQ(Slots(), sim::ControllerFleet(FleetOf(5)).Records());
}

// A program on this PC that answers a request as a controller would is none:
// sent from this PC's own address to the adapter's subnet broadcast, its
// echo comes in through the very adapter the search went out of, yet it adds
// no row. (Through loopback alone, as in the other tests, local programs are
// the controllers.)
TEST_F(Cycle, AnAnswerFromThisPcsOwnAddressIsNoReply) {
#ifdef __linux__
  // An adapter of this PC: one end of a link whose other end stays unused.
  ASSERT_EQ(std::system("ip link add tsrpc type veth peer name tsrpcpeer && ip link set tsrpcpeer up && "
                        "ip addr add 10.1.0.5/24 dev tsrpc && ip link set tsrpc up"),
            0);
  ASSERT_TRUE(test::RunLoopUntil([] { return !net::BroadcastAdapters().empty(); }, 3000));
  const UdpSocket localProgram(DeviceUdpPort);
  ASSERT_TRUE(localProgram.Bound());
  Search();
  const auto request = localProgram.Receive(2000);
  ASSERT_TRUE(request.has_value());
  ASSERT_EQ(request->Bytes.size(), PacketSize);
  std::vector<std::uint8_t> echo = request->Bytes;
  echo[DirectionOffset] = DirReply;
  ASSERT_TRUE(localProgram.SendTo(0x0A0100FF, HostUdpPort, echo)); // 10.1.0.255
  ASSERT_TRUE(localProgram.SendTo(0x0A010005, HostUdpPort, echo)); // 10.1.0.5
  ASSERT_TRUE(WaitForWindowEnd());
  EXPECT_TRUE(devices.Found().empty());
#else
  GTEST_SKIP() << "the test's adapter is made with Linux's ip";
#endif
}

TEST_F(Cycle, KeepsEveryOneOfFortyControllers) {
  Simulator sim({"--count", "40"});
  Search();
  ASSERT_TRUE(WaitForWindowEnd());
  EXPECT_EQ(windowsEnded, std::vector<int>{40});
  EXPECT_EQ(refreshes, 40);
  EXPECT_EQ(Slots(), sim::ControllerFleet(FleetOf(40)).Records());
}

TEST_F(Cycle, StaticSetReplyReplacesItsSlotInPlace) {
  Simulator sim({"--count", "5", "--seed", "77"});
  Search();
  ASSERT_TRUE(WaitForWindowEnd());
  DiscoveryPacket record = devices.Found()[2].Record;
  const DiscoveryPacket original = record;
  StoreIpv4(record, IpOffset, 0x0A000005);
  StoreIpv4(record, MaskOffset, 0xFFFF0000);
  StoreIpv4(record, GatewayOffset, 0x0A000001);
  StoreIpv4(record, PJLinkOffset, 0x0A000063);

  sinceRequest.start();
  cycle.SendSetRequest(record);
  ASSERT_TRUE(WaitForWindowEnd(2));
  EXPECT_EQ(windowsEnded.back(), 5);
  EXPECT_EQ(devices.Found()[2].Record, record); // info, MAC and bytes 51, 56..63 carried through
  EXPECT_EQ(devices.Found()[2].Record[51], original[51]);

  Search();
  ASSERT_TRUE(WaitForWindowEnd(3));
  EXPECT_EQ(devices.Found()[2].Record, record);
}

TEST_F(Cycle, DhcpSetReplyShowsTheAddressTheControllerChose) {
  Simulator sim({"--count", "3"});
  Search();
  ASSERT_TRUE(WaitForWindowEnd());
  DiscoveryPacket record = devices.Found()[0].Record;
  record[DhcpOffset] = 1;
  cycle.SendSetRequest(record);
  ASSERT_TRUE(WaitForWindowEnd(2));
  const DiscoveryPacket& slot = devices.Found()[0].Record;
  EXPECT_EQ(slot[DhcpOffset], 1);
  EXPECT_EQ(slot[IpOffset], 10); // from the simulated pool 10.77.0.x
  EXPECT_EQ(slot[IpOffset + 1], 77);
}

TEST_F(Cycle, RepliesAfterTheWindowAreDropped) {
  Simulator sim({"--count", "3", "--delay-ms", "600"});
  Search();
  ASSERT_TRUE(WaitForWindowEnd());
  EXPECT_EQ(windowsEnded, std::vector<int>{0});
  test::RunLoopFor(500); // the replies come in here
  EXPECT_EQ(refreshes, 0);
  EXPECT_TRUE(devices.Found().empty());
}

TEST_F(Cycle, ASecondSearchInsideAWindowRestartsIt) {
  cycle.SetReplyWindowMs(ReplyWindowMs);
  Simulator sim({"--count", "4", "--delay-ms", "600"});
  Search();
  test::RunLoopFor(300);
  Search(); // the first search's replies, at 300 ms from now, count for this one
  ASSERT_TRUE(WaitForWindowEnd());
  EXPECT_EQ(windowsEnded.size(), 1U);
  EXPECT_GE(windowEndedAfterMs, 950);
  EXPECT_EQ(searchReplies, 8);
  EXPECT_EQ(windowsEnded[0], 4);
}

TEST_F(Cycle, SearchReplyDuringASetWindowIsAppended) {
  Simulator sim({"--count", "2"});
  Search();
  ASSERT_TRUE(WaitForWindowEnd());
  cycle.SendSetRequest(devices.Found()[1].Record);
  DiscoveryPacket stranger = sim::ControllerFleet(FleetOf(9)).Records()[8];
  UdpSocket other;
  other.SendTo("127.0.0.1", HostUdpPort, std::vector<std::uint8_t>(stranger.begin(), stranger.end()));
  ASSERT_TRUE(WaitForWindowEnd(2));
  EXPECT_EQ(windowsEnded.back(), 3);
  EXPECT_EQ(devices.Found()[2].Record, stranger);
}

// Replies that waited in the read-ahead while the main thread was busy answer
// an earlier request: a set reply holding other settings and a stranger's
// search reply, both read before the set request went out, are not let through.
TEST_F(Cycle, RepliesReadBeforeTheRequestWentOutDoNotAnswerIt) {
  Simulator sim({"--count", "2"});
  Search();
  ASSERT_TRUE(WaitForWindowEnd());
  const DiscoveryPacket record = devices.Found()[1].Record;
  DiscoveryPacket staleSetReply = record;
  staleSetReply[CommandOffset] = CmdSetNetwork;
  StoreIpv4(staleSetReply, IpOffset, 0x0A0000FE);
  const DiscoveryPacket stranger = sim::ControllerFleet(FleetOf(9)).Records()[8];
  UdpSocket other;
  other.SendTo("127.0.0.1", HostUdpPort, std::vector<std::uint8_t>(staleSetReply.begin(), staleSetReply.end()));
  other.SendTo("127.0.0.1", HostUdpPort, std::vector<std::uint8_t>(stranger.begin(), stranger.end()));
  // Busy, not delivering, until a listener has read both ahead.
  ASSERT_TRUE(WaitUntilReadAhead(HostUdpPort));

  std::vector<DiscoveryPacket> accepted;
  QObject::connect(&cycle, &RequestCycle::ReplyAccepted, [&](const DiscoveryPacket& p) { accepted.push_back(p); });
  cycle.SendSetRequest(record);
  ASSERT_TRUE(WaitForWindowEnd(2));
  DiscoveryPacket confirmation = record;
  confirmation[CommandOffset] = CmdSetNetwork;
  EXPECT_EQ(accepted, std::vector<DiscoveryPacket>{confirmation});
  EXPECT_EQ(windowsEnded.back(), 2);
}

// The main thread is busy past the window's end while a reply comes in: when
// it gets back, the reply and the overdue timer wait side by side, and the
// reply, read after the end, is not counted whichever runs first.
TEST_F(Cycle, AReplyReadAfterTheWindowsEndIsNotCountedWhenTheTimerIsLate) {
  Simulator sim({"--count", "1", "--delay-ms", "500"});
  Search();
  std::this_thread::sleep_for(std::chrono::milliseconds(800)); // busy: the reply is read at about 500 ms
  ASSERT_TRUE(WaitForWindowEnd());
  EXPECT_EQ(windowsEnded, std::vector<int>{0});
  EXPECT_TRUE(devices.Found().empty());
}

TEST_F(Cycle, JunkAndRequestsChangeNothing) {
  Simulator sim({"--count", "5", "--junk", "300"});
  Search();
  ASSERT_TRUE(WaitForWindowEnd());
  EXPECT_EQ(windowsEnded, std::vector<int>{5});
  EXPECT_EQ(Slots(), sim::ControllerFleet(FleetOf(5)).Records());
}

// With loopback alone and no route, no adapter is connected: it is said so,
// with the socket error beside it.
TEST_F(Cycle, AFailedSendIsRaisedAndTheWindowStillEnds) {
  Simulator sim({"--count", "2"});
  ASSERT_EQ(test::RunHostCommand("ip route del 255.255.255.255 dev lo"), 0);
  try {
    Search();
    ADD_FAILURE() << "the send did not fail";
  } catch (const NetworkFailure& e) {
    EXPECT_EQ(e.Why, NetworkFailure::Cause::NoAdapter);
    EXPECT_EQ(e.SocketError, 10051);
    EXPECT_STREQ(e.what(), "Socket エラー # 10051\r\nネットワークに到達できません。");
  }
  ASSERT_EQ(test::RunHostCommand("ip route add 255.255.255.255 dev lo"), 0);
  EXPECT_TRUE(cycle.ReplyWaiting());
  ASSERT_TRUE(WaitForWindowEnd());
  EXPECT_EQ(windowsEnded, std::vector<int>{0});
}

TEST_F(Cycle, ASimulatorKilledInTheMiddleOfASearchEndsTheWindowQuietly) {
  cycle.SetReplyWindowMs(ReplyWindowMs);
  {
    Simulator sim({"--count", "6", "--delay-ms", "100", "--jitter-ms", "800"});
    Search();
    test::RunLoopFor(400);
  } // killed here, with replies still due
  ASSERT_TRUE(WaitForWindowEnd());
  EXPECT_LE(windowsEnded[0], 6);
  EXPECT_EQ(windowsEnded[0], static_cast<int>(devices.Found().size()));

  Simulator again({"--count", "3"});
  Search();
  ASSERT_TRUE(WaitForWindowEnd(2));
  EXPECT_EQ(windowsEnded[1], 3);
}

// A backlog on the Qt event loop: a timer started by the first delivery runs
// before the backlog is through, and a loop of its own that a delivery runs
// (as a modal box does) goes on receiving the datagrams after it.
TEST(EventLoopDelivery, ABacklogLeavesTheLoopItsTurnAndReachesNestedLoops) {
  constexpr int Backlog = 2000;
  net::UdpEndpoint endpoint;
  QObject context;
  endpoint.SetDefaultPort(HostUdpPort);
  std::vector<int> delivered;
  int deliveredWhenTimerRan = -1;
  int deliveredInNestedLoop = 0;
  endpoint.SetOnUDPRead([&](std::span<const std::uint8_t> data, const net::SocketBinding&) {
    delivered.push_back(test::NumberOf(data));
    if (delivered.size() == 1) {
      QTimer::singleShot(0, &context, [&] { deliveredWhenTimerRan = static_cast<int>(delivered.size()); });
    }
    if (delivered.size() == Backlog * 3 / 4) {
      const std::size_t before = delivered.size();
      QEventLoop nested;
      QTimer::singleShot(10000, &nested, &QEventLoop::quit); // a bound, not a wait
      QTimer check;
      QObject::connect(&check, &QTimer::timeout, &nested, [&] {
        if (delivered.size() >= before + 100) {
          nested.quit();
        }
      });
      check.start(1);
      nested.exec();
      deliveredInNestedLoop = static_cast<int>(delivered.size() - before);
    }
  });
  DeliverOnEventLoop(endpoint, &context);
  endpoint.SetActive(true);
  test::SendNumberedBurst(static_cast<std::size_t>(Backlog));
  // The loop is not running yet: the whole burst waits in the read-ahead.
  ASSERT_EQ(test::WaitUntilQueued(endpoint, Backlog), static_cast<std::size_t>(Backlog));

  ASSERT_TRUE(test::RunLoopUntil([&] { return delivered.size() == Backlog; }, 10000)) << delivered.size();
  endpoint.SetActive(false);
  EXPECT_GT(deliveredWhenTimerRan, 0);
  EXPECT_LT(deliveredWhenTimerRan, Backlog / 2) << "the timer waited for the backlog";
  EXPECT_GE(deliveredInNestedLoop, 100);
  for (int i = 0; i < Backlog; ++i) {
    ASSERT_EQ(delivered[static_cast<std::size_t>(i)], i) << "out of order at " << i;
  }
}
