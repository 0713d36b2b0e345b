// The endpoint with real sockets. The test thread plays the main thread with
// a small loop of its own, so these tests need no Qt and run on Windows too.

#include "discovery_packet.h"
#include "numbered_burst.h"
#include "read_ahead_queue.h"
#include "socket_errors.h"
#include "udp_endpoint.h"
#include "udp_socket.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <iostream>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace tessaro;
using namespace tessaro::net;
using tessaro::support::UdpSocket;

namespace {

constexpr const char* BindMessage = "ソケットをバインドできませんでした。アドレスとポートは既に使われています。";

// Open descriptors of this process on a POSIX host; Windows has no such
// table to read (under Wine, /proc shows Wine's own), so it counts 0 there.
std::size_t OpenDescriptors() {
#ifdef _WIN32
  return 0;
#else
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}));
#endif
}

// The main thread's loop: woken by the listeners, it runs the deliveries.
class MainLoop {
public:
  explicit MainLoop(UdpEndpoint& endpoint) : endpoint_(endpoint) {
    endpoint.SetWakeMainLoop([this] {
      {
        std::lock_guard lock(mutex_);
        woken_ = true;
      }
      wake_.notify_one();
    });
  }

  bool RunUntil(const std::function<bool()>& done, int timeoutMs = 3000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      {
        std::unique_lock lock(mutex_);
        wake_.wait_for(lock, std::chrono::milliseconds(10), [this] { return woken_; });
        woken_ = false;
      }
      endpoint_.RunPendingDeliveries();
    }
    return done();
  }

  void RunFor(int ms) {
    RunUntil([] { return false; }, ms);
  }

private:
  UdpEndpoint& endpoint_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool woken_ = false;
};

// The message of the error the action raised, or "" when it raised none.
template <class Error, class Action> std::string MessageOf(Action&& action) {
  try {
    action();
  } catch (const Error& e) {
    return e.what();
  }
  return "";
}

std::vector<std::uint8_t> Bytes(std::size_t size, std::uint8_t fill = 0x42) {
  return std::vector<std::uint8_t>(size, fill);
}

// An endpoint on port 50002 whose deliveries run on the test's loop and are
// recorded with the thread they ran on.
struct Receiving : ::testing::Test {
  UdpEndpoint endpoint;
  MainLoop loop{endpoint};
  const std::thread::id mainThread = std::this_thread::get_id();
  std::vector<std::vector<std::uint8_t>> delivered;
  bool allOnMainThread = true;

  void SetUp() override {
    endpoint.SetDefaultPort(HostUdpPort);
    endpoint.SetOnUDPRead([this](std::span<const std::uint8_t> data, const SocketBinding&) {
      allOnMainThread = allOnMainThread && std::this_thread::get_id() == mainThread;
      delivered.emplace_back(data.begin(), data.end());
    });
    endpoint.SetActive(true);
  }

  // The callbacks change only while the endpoint is closed.
  void Reopen(const std::function<void()>& change) {
    endpoint.SetActive(false);
    change();
    endpoint.SetActive(true);
  }

  // Closed before the loop goes, so no listener wakes a loop that is gone.
  void TearDown() override { endpoint.SetActive(false); }
};

} // namespace

TEST(UdpEndpoint, SecondEndpointOnThePortFailsCleanlyAndRetriesOnSend) {
  UdpEndpoint first;
  first.SetDefaultPort(HostUdpPort);
  first.SetActive(true);

  UdpEndpoint second;
  second.SetDefaultPort(HostUdpPort);
  second.SetBroadcastEnabled(true);
  const std::size_t before = OpenDescriptors();
  EXPECT_EQ(MessageOf<EIdCouldNotBindSocket>([&] { second.SetActive(true); }), BindMessage);
  EXPECT_FALSE(second.Active());
  EXPECT_EQ(OpenDescriptors(), before);

  UdpSocket device(DeviceUdpPort);
  const auto request = Bytes(64);
  EXPECT_THROW(second.SendBuffer("255.255.255.255", DeviceUdpPort, request), EIdCouldNotBindSocket);
  EXPECT_FALSE(device.Receive(100));

  first.SetActive(false);
  second.SendBuffer("255.255.255.255", DeviceUdpPort, request);
  EXPECT_TRUE(second.Active());
  const auto received = device.Receive(1000);
  ASSERT_TRUE(received);
  EXPECT_EQ(received->SourcePort, HostUdpPort);
}

TEST(UdpEndpoint, BroadcastPutsExactlyOneDatagramFromTheLocalPort) {
  UdpEndpoint endpoint;
  endpoint.SetDefaultPort(HostUdpPort);
  endpoint.SetBroadcastEnabled(true); // before the open: nothing else needed
  endpoint.SetActive(true);
  ASSERT_FALSE(endpoint.Bindings().empty());
  EXPECT_EQ(endpoint.Bindings()[0]->Family, AddressFamily::IPv4);
  if (endpoint.Bindings().size() > 1) {
    EXPECT_EQ(endpoint.Bindings()[1]->Family, AddressFamily::IPv6);
  }

  UdpSocket device(DeviceUdpPort);
  std::vector<std::uint8_t> packet(64);
  for (std::size_t i = 0; i < packet.size(); ++i) {
    packet[i] = static_cast<std::uint8_t>(i * 7);
  }
  endpoint.SendBuffer("255.255.255.255", DeviceUdpPort, packet);
  const auto received = device.Receive(1000);
  ASSERT_TRUE(received);
  EXPECT_EQ(received->Bytes, packet);
  EXPECT_EQ(received->SourcePort, HostUdpPort);
  EXPECT_FALSE(device.Receive(200)) << "a second datagram was sent";

  // Nothing is sent for an empty buffer.
  endpoint.SendBuffer("255.255.255.255", DeviceUdpPort, {});
  EXPECT_FALSE(device.Receive(100));
}

TEST(UdpEndpoint, SendErrorsCarryTheirExactMessages) {
  UdpEndpoint endpoint;
  endpoint.SetDefaultPort(HostUdpPort);
  endpoint.SetActive(true);
  try {
    endpoint.SendBuffer("255.255.255.255", DeviceUdpPort, Bytes(64));
    FAIL() << "a broadcast went out without permission";
  } catch (const EIdSocketError& e) {
    EXPECT_EQ(e.LastError(), 10013);
    EXPECT_STREQ(e.what(), "Socket エラー # 10013\r\nアクセスが拒否されました。");
  }
  EXPECT_EQ(MessageOf<EIdPackageSizeTooBig>([&] { endpoint.SendBuffer("127.0.0.1", DeviceUdpPort, Bytes(70000)); }),
            "パッケージ サイズが大きすぎます。");
  // A host is an address text as the dialog reads one; nothing else names one.
  for (const char* host : {"", "127.0.0.256", "127.1", "localhost", "127.0.0.1 x"}) {
    try {
      endpoint.SendBuffer(host, DeviceUdpPort, Bytes(8));
      ADD_FAILURE() << "sent to \"" << host << "\"";
    } catch (const EIdSocketError& e) {
      EXPECT_EQ(e.LastError(), 10022) << host;
    }
  }
  EXPECT_NO_THROW(endpoint.SendBuffer("0x7f.0.0.1", DeviceUdpPort, Bytes(8)));
  EXPECT_TRUE(endpoint.Active());

  // Permission given while open applies at once.
  endpoint.SetBroadcastEnabled(true);
  EXPECT_NO_THROW(endpoint.SendBuffer("255.255.255.255", DeviceUdpPort, Bytes(64)));
}

// Datagrams of every size pushed and taken in turns, so that the ring's end
// is passed many times: each comes out whole, once, in order.
TEST(ReadAheadQueue, KeepsEveryDatagramWholeAndInOrderAcrossTheRingsEnd) {
  ReadAheadQueue queue(8, 100);
  EXPECT_TRUE(queue.HasRoomFor(100));
  EXPECT_FALSE(queue.HasRoomFor(101));
  std::deque<std::vector<std::uint8_t>> expected;
  std::size_t pushed = 0;
  for (std::size_t step = 0; step < 5000; ++step) {
    const std::size_t length = 1 + (step * 37) % 60;
    if (step % 5 < 3 && queue.HasRoomFor(length)) {
      std::vector<std::uint8_t> datagram(length, static_cast<std::uint8_t>(pushed++));
      queue.Push(datagram, {});
      expected.push_back(std::move(datagram));
    } else if (!queue.Empty()) {
      const auto front = queue.Front();
      ASSERT_EQ(std::vector<std::uint8_t>(front.Bytes.begin(), front.Bytes.end()), expected.front()) << step;
      queue.Pop();
      expected.pop_front();
    }
    ASSERT_EQ(queue.Empty(), expected.empty());
    ASSERT_LE(expected.size(), 8U);
  }
  EXPECT_GT(pushed, 1000U);
  // Eight entries at most, whatever room the bytes leave.
  queue.Clear();
  for (int i = 0; i < 8; ++i) {
    queue.Push(Bytes(1), {});
  }
  EXPECT_FALSE(queue.HasRoomFor(1));
}

TEST(SocketErrors, MessageNamesTheNumberAndItsText) {
  EXPECT_EQ(SocketErrorMessage(10048), "Socket エラー # 10048\r\nアドレスは既に使われています。");
  EXPECT_EQ(SocketErrorMessage(10066), "Socket エラー # 10066\r\nディレクトリが空ではありません");
  EXPECT_EQ(SocketErrorMessage(12345), "Socket エラー # 12345\r\n");
  EXPECT_THROW(RaiseSocketError(10038), EIdNotASocket);
}

TEST_F(Receiving, DeliversEachDatagramWithItsLengthOnTheMainThread) {
  UdpSocket sender;
  for (std::size_t size : {1, 64, 8192, 0, 8193, 9000, 64}) {
    sender.SendTo("127.0.0.1", HostUdpPort, Bytes(size, static_cast<std::uint8_t>(size)));
  }
  ASSERT_TRUE(loop.RunUntil([&] { return delivered.size() >= 4; }));
  loop.RunFor(100);
  std::vector<std::size_t> sizes;
  for (const auto& d : delivered) {
    sizes.push_back(d.size());
  }
  EXPECT_EQ(sizes, (std::vector<std::size_t>{1, 64, 8192, 64}));
  EXPECT_EQ(delivered[2], Bytes(8192, static_cast<std::uint8_t>(8192)));
  EXPECT_TRUE(allOnMainThread);
}

TEST_F(Receiving, DeliversDatagramsThatArriveOverIpv6) {
  if (endpoint.Bindings().size() < 2) {
    GTEST_SKIP() << "this host offers no IPv6";
  }
  UdpSocket sender(0, UdpSocket::Family::Ipv6);
  sender.SendTo("::1", HostUdpPort, Bytes(64));
  ASSERT_TRUE(loop.RunUntil([&] { return !delivered.empty(); }));
  EXPECT_EQ(delivered[0].size(), 64U);
  EXPECT_EQ(endpoint.Bindings()[1]->Peer.IpText(), "::1");
}

TEST_F(Receiving, AThrowingHandlerDoesNotStopLaterDeliveries) {
  int calls = 0;
  Reopen([&] {
    endpoint.SetOnUDPRead([&](std::span<const std::uint8_t>, const SocketBinding&) {
      if (++calls == 1) {
        throw EIdException("handler failed");
      }
    });
  });
  UdpSocket sender;
  sender.SendTo("127.0.0.1", HostUdpPort, Bytes(10));
  sender.SendTo("127.0.0.1", HostUdpPort, Bytes(10));
  EXPECT_TRUE(loop.RunUntil([&] { return calls == 2; }));
}

TEST_F(Receiving, CloseDropsWhatIsQueuedAndDeliversNothingAfter) {
  std::atomic<bool> queued = false;
  Reopen([&] { endpoint.SetWakeMainLoop([&] { queued = true; }); }); // no event loop: it waits
  UdpSocket sender;
  sender.SendTo("127.0.0.1", HostUdpPort, Bytes(33));
  // Bounded: a lost datagram fails the test instead of hanging it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!queued && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(queued);
  const auto start = std::chrono::steady_clock::now();
  endpoint.SetActive(false);
  const auto took = std::chrono::steady_clock::now() - start;
  endpoint.RunPendingDeliveries();
  EXPECT_TRUE(delivered.empty());
  EXPECT_FALSE(endpoint.Active());
  std::cout << "close with a datagram queued took " << std::chrono::duration<double, std::milli>(took).count()
            << " ms\n";

  sender.SendTo("127.0.0.1", HostUdpPort, Bytes(33));
  loop.RunFor(200);
  EXPECT_TRUE(delivered.empty());
}

// Controllers answer a search within the same millisecond: a burst far larger
// than the system's receive buffer, while the main thread is busy elsewhere,
// still arrives whole and in order.
TEST_F(Receiving, ABurstWhileTheMainThreadIsBusyIsDeliveredWholeAndInOrder) {
  constexpr std::size_t Burst = 3000;
  test::SendNumberedBurst(Burst);
  std::this_thread::sleep_for(std::chrono::milliseconds(200)); // the main thread is busy
  ASSERT_TRUE(loop.RunUntil([&] { return delivered.size() >= Burst; }, 10000)) << delivered.size() << " delivered";
  for (std::size_t i = 0; i < Burst; ++i) {
    ASSERT_EQ(test::NumberOf(delivered[i]), static_cast<int>(i)) << "out of order at " << i;
  }
  std::cout << "receive buffer asked " << UdpEndpoint::ReceiveBufferAsked << " bytes, granted "
            << endpoint.Bindings()[0]->ReceiveBufferBytes << "\n";
}

// A backlog is delivered in turns: each call runs at most one turn and asks
// for the next one through the wake-up, so the owner's loop runs its timers
// in between; order and completeness are those of one long drain.
TEST_F(Receiving, ABacklogIsDeliveredInBoundedTurnsThatAskForTheNext) {
  constexpr std::size_t Backlog = 1000;
  std::atomic<int> wakes = 0;
  Reopen([&] { endpoint.SetWakeMainLoop([&] { ++wakes; }); }); // no event loop: the test runs the turns
  test::SendNumberedBurst(Backlog);
  ASSERT_EQ(test::WaitUntilQueued(endpoint, Backlog), Backlog);
  ASSERT_EQ(wakes, 1); // the listeners woke the loop once, for the first datagram

  int turns = 0;
  while (delivered.size() < Backlog && turns < 1000) {
    const std::size_t before = delivered.size();
    const int wakesBefore = wakes;
    endpoint.RunPendingDeliveries();
    ++turns;
    const std::size_t inTurn = delivered.size() - before;
    ASSERT_GE(inTurn, 1U) << "turn " << turns;
    ASSERT_LE(inTurn, UdpEndpoint::DeliveriesPerTurn) << "turn " << turns;
    if (delivered.size() < Backlog) {
      EXPECT_GT(wakes - wakesBefore, 0) << "turn " << turns << " left datagrams without asking for the next";
    }
  }
  ASSERT_EQ(delivered.size(), Backlog);
  EXPECT_GE(turns, 4);
  for (std::size_t i = 0; i < Backlog; ++i) {
    ASSERT_EQ(test::NumberOf(delivered[i]), static_cast<int>(i)) << "out of order at " << i;
  }
}

TEST_F(Receiving, WritingTheCurrentStateChangesNothing) {
  const NativeSocket socket = endpoint.Bindings()[0]->Handle.Get();
  endpoint.SetActive(true);
  EXPECT_EQ(endpoint.Bindings()[0]->Handle.Get(), socket);
  EXPECT_TRUE(endpoint.Active());

  const auto start = std::chrono::steady_clock::now();
  endpoint.SetActive(false);
  std::cout << "idle close took "
            << std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() << " ms\n";
  endpoint.SetActive(false);
  EXPECT_FALSE(endpoint.Active());

  // It opens again on the same bindings and still delivers.
  endpoint.SetActive(true);
  UdpSocket sender;
  sender.SendTo("127.0.0.1", HostUdpPort, Bytes(5));
  EXPECT_TRUE(loop.RunUntil([&] { return delivered.size() == 1; }));
}

TEST_F(Receiving, CallbacksChangeOnlyWhileClosed) {
  const auto handler = [](std::span<const std::uint8_t>, const SocketBinding&) {};
  EXPECT_THROW(endpoint.SetOnUDPRead(handler), std::logic_error);
  EXPECT_THROW(endpoint.SetWakeMainLoop([] {}), std::logic_error);
  endpoint.SetActive(false);
  EXPECT_NO_THROW(endpoint.SetOnUDPRead(handler));
}

TEST_F(Receiving, CloseFromInsideADeliveryTakesEffectWhenItReturns) {
  std::vector<bool> activeInside;
  Reopen([&] {
    endpoint.SetOnUDPRead([&](std::span<const std::uint8_t>, const SocketBinding&) {
      endpoint.SetActive(false);
      activeInside.push_back(endpoint.Active());
    });
  });
  UdpSocket sender;
  sender.SendTo("127.0.0.1", HostUdpPort, Bytes(3));
  ASSERT_TRUE(loop.RunUntil([&] { return !endpoint.Active(); }));
  EXPECT_EQ(activeInside, std::vector<bool>{true});

  sender.SendTo("127.0.0.1", HostUdpPort, Bytes(3));
  loop.RunFor(200);
  EXPECT_EQ(activeInside.size(), 1U);
  UdpSocket sameport(HostUdpPort);
  EXPECT_TRUE(sameport.Bound()) << "the port is still held";
}

// A process on this computer that sends to every loopback port, the
// endpoint's own wake-up among them, silences no listener.
TEST_F(Receiving, StrayDatagramsToEveryLocalPortLeaveEveryListenerDelivering) {
  UdpSocket stray;
  const auto byte = Bytes(1);
  for (std::uint32_t port = 1024; port <= 65535; ++port) {
    if (port != HostUdpPort) {
      stray.SendTo("127.0.0.1", static_cast<std::uint16_t>(port), byte);
    }
  }
  loop.RunFor(200);
  ASSERT_TRUE(endpoint.Active());
  EXPECT_TRUE(delivered.empty());

  UdpSocket sender;
  sender.SendTo("127.0.0.1", HostUdpPort, Bytes(4));
  EXPECT_TRUE(loop.RunUntil([&] { return delivered.size() == 1; })) << "the IPv4 listener ended";
  if (endpoint.Bindings().size() > 1) {
    UdpSocket sender6(0, UdpSocket::Family::Ipv6);
    sender6.SendTo("::1", HostUdpPort, Bytes(6));
    EXPECT_TRUE(loop.RunUntil([&] { return delivered.size() == 2; })) << "the IPv6 listener ended";
  }
}

#ifndef _WIN32
namespace {

// The lowest soft process limit under which this process can still start one
// more thread (no thread is left running).
rlim_t LimitForOneMoreThread() {
  rlimit limit{};
  ::getrlimit(RLIMIT_NPROC, &limit);
  for (rlim_t soft = 1; soft < limit.rlim_max && soft < 1000000; ++soft) {
    const rlimit trial{soft, limit.rlim_max};
    ::setrlimit(RLIMIT_NPROC, &trial);
    try {
      std::thread([] {}).join();
      return soft;
    } catch (const std::system_error&) {
    }
  }
  return 0;
}

std::size_t ThreadCount() {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/task"), {}));
}

// In a child process under a process limit that lets every listener but the
// last one start (the first one, when there is only one).
void OpenUnderAThreadLimit() {
  // The limit binds no root; "nobody" has no other threads to count.
  if (::geteuid() == 0 && ::setuid(65534) != 0) {
    ADD_FAILURE() << "cannot leave root";
    return;
  }
  UdpEndpoint endpoint;
  endpoint.SetDefaultPort(HostUdpPort);
  MainLoop loop(endpoint);
  int deliveries = 0;
  endpoint.SetOnUDPRead([&](std::span<const std::uint8_t>, const SocketBinding&) { ++deliveries; });
  const rlim_t oneMore = LimitForOneMoreThread();
  ASSERT_GT(oneMore, 0U);
  const rlim_t bindings = Ipv6Offered() ? 2 : 1;
  rlimit limit{};
  ::getrlimit(RLIMIT_NPROC, &limit);
  limit.rlim_cur = oneMore + bindings - 2;
  ::setrlimit(RLIMIT_NPROC, &limit);

  // Counted here, so a sanitizer's own thread counts on both sides.
  const std::size_t descriptors = OpenDescriptors();
  const std::size_t threads = ThreadCount();
  const std::string message = MessageOf<EIdException>([&] { endpoint.SetActive(true); });
  EXPECT_EQ(message.rfind("受信スレッドを開始できませんでした。\r\n", 0), 0U) << message;
  EXPECT_FALSE(endpoint.Active());
  EXPECT_EQ(OpenDescriptors(), descriptors);
  // A joined thread may stay listed in /proc for a moment.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (ThreadCount() != threads && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(ThreadCount(), threads);
  {
    UdpSocket samePort(HostUdpPort);
    EXPECT_TRUE(samePort.Bound()) << "a socket of the failed open holds the port";
  }

  // Once the cause is gone, the next open works.
  limit.rlim_cur = limit.rlim_max;
  ::setrlimit(RLIMIT_NPROC, &limit);
  endpoint.SetActive(true);
  UdpSocket sender;
  sender.SendTo("127.0.0.1", HostUdpPort, Bytes(8));
  EXPECT_TRUE(loop.RunUntil([&] { return deliveries == 1; }));
  endpoint.SetActive(false);
}

} // namespace

TEST(UdpEndpoint, AListenerThatCannotStartUndoesTheWholeOpen) {
  std::fflush(nullptr);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    OpenUnderAThreadLimit();
    std::fflush(nullptr);
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << "; see the child's output";
}
#endif
