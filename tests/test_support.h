#pragma once

// Helpers for the tests and the benchmark: a short reply window, a real event
// loop with a deadline, and this process's memory figures.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <fstream>
#include <functional>
#include <string>

namespace tessaro::test {

// The reply window of tests whose controllers answer at once: the simulator is
// in the same private network. Wine's timers and threads are slower.
#ifdef _WIN32
constexpr int ShortReplyWindowMs = 300;
#else
constexpr int ShortReplyWindowMs = 200;
#endif

// Runs a real event loop until the condition holds or the time is up. Not
// QTest::qWaitFor: that sleeps 10 ms between batches of events, and the
// endpoint delivers a burst in turns, one posted call each, so a window's
// replies would come in after its end (22 of 40 under AddressSanitizer).
inline bool RunLoopUntil(const std::function<bool()>& done, int timeoutMs = 3000) {
  QElapsedTimer elapsed;
  elapsed.start();
  QEventLoop loop;
  QTimer check;
  QObject::connect(&check, &QTimer::timeout, &loop, [&] {
    if (done() || elapsed.elapsed() > timeoutMs) {
      loop.quit();
    }
  });
  check.start(2);
  if (!done()) {
    loop.exec();
  }
  return done();
}

// A memory figure of this process in kB, by its key in /proc/self/status
// ("VmRSS:" resident now, "VmHWM:" peak); 0 where there is none.
inline long ProcessMemoryKb(const std::string& key) {
  std::ifstream status("/proc/self/status");
  std::string field;
  while (status >> field) {
    if (field == key) {
      long kb = 0;
      status >> kb;
      return kb;
    }
    status.ignore(1 << 10, '\n');
  }
  return 0;
}

inline void RunLoopFor(int ms) {
  RunLoopUntil([] { return false; }, ms);
}

} // namespace tessaro::test
