// A search under a flood of junk from a second process: nothing crashes,
// memory does not grow with the flood, and a search afterwards finds every
// controller. The main loop's delays and the time the endpoint takes to
// close after the flood are printed as figures, not asserted.

#include "controller_fleet.h"
#include "controller_store.h"
#include "request_cycle.h"
#include "simulator.h"
#include "test_support.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

using namespace tessaro;
using tessaro::test::Simulator;

using tessaro::test::ProcessMemoryKb;

TEST(Flood, SearchSurvivesAJunkFloodAndFindsEveryControllerAfterwards) {
  Simulator sim({"--count", "5"});
  RequestCycle cycle;
  int windows = 0;
  QObject::connect(&cycle, &RequestCycle::ReplyWindowEnded, [&] { ++windows; });
  ControllerStore devices;
  QObject::connect(&cycle, &RequestCycle::ReplyAccepted, [&](const DiscoveryPacket& reply, unsigned adapter) {
    if (ClassifyPacket(reply) == PacketKind::SearchReply) {
      devices.Add(reply, adapter);
    }
  });
  cycle.Start();

  // One flood to warm up allocations, then one ten times longer: memory after
  // both must be about the same.
  auto flood = [&](int datagrams) {
    QProcess sender;
    QSignalSpy senderFinished(&sender, &QProcess::finished);
    sender.start(TESSARO_FLOOD_PATH, {"--count", QString::number(datagrams), "--seconds", "20", "--surplus-replies"});
    EXPECT_TRUE(sender.waitForStarted());
    devices = {};
    cycle.SendSearchRequest();
    std::vector<qint64> gaps;
    QElapsedTimer sinceTick;
    sinceTick.start();
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { gaps.push_back(sinceTick.restart()); });
    tick.start(5);
    const int windowsBefore = windows;
    EXPECT_TRUE(sender.state() == QProcess::NotRunning || senderFinished.wait(30000));
    EXPECT_TRUE(test::RunLoopUntil([&] { return windows > windowsBefore; }, 3000));
    std::sort(gaps.begin(), gaps.end());
    std::cout << sender.readAllStandardOutput().toStdString() << "main loop, 5 ms timer during the flood: median "
              << gaps[gaps.size() / 2] << " ms, p99 " << gaps[gaps.size() * 99 / 100] << " ms, max " << gaps.back()
              << " ms over " << gaps.size() << " ticks\n";
  };
  flood(20000);
  const long warmedUp = ProcessMemoryKb("VmRSS:");
  flood(200000);
  const long afterFlood = ProcessMemoryKb("VmRSS:");
  std::cout << "resident memory: " << warmedUp << " kB after the small flood, " << afterFlood
            << " kB after the large one\n";
#if !defined(__SANITIZE_THREAD__) && !defined(__SANITIZE_ADDRESS__)
  // ThreadSanitizer's shadow of the read-ahead ring grows as a deeper backlog
  // first reaches into it, and AddressSanitizer holds every freed block (an
  // event loop's posted call per turn) in its quarantine, so its resident
  // memory grows with the turns; LeakSanitizer checks those builds for leaks,
  // the others hold the bound.
  EXPECT_LT(afterFlood - warmedUp, 4096);
#endif

  QElapsedTimer closing;
  closing.start();
  cycle.Stop();
  std::cout << "close after the flood: " << closing.nsecsElapsed() / 1000 << " us\n";

  devices = {};
  cycle.SendSearchRequest(); // opens the endpoint again
  const int windowsBefore = windows;
  ASSERT_TRUE(test::RunLoopUntil([&] { return windows > windowsBefore; }, 3000));
  sim::FleetOptions options;
  options.Count = 5;
  const auto expected = sim::ControllerFleet(options).Records();
  ASSERT_EQ(devices.Found().size(), 5U);
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(devices.Found()[i].Record, expected[i]);
  }
}
