#pragma once

// Event-loop helpers for tests that talk over the private network namespace.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include "plain_socket.h"

#include <functional>

namespace tessaro::test {

// Runs a real event loop until the condition holds or the time is up.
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

inline void RunLoopFor(int ms) {
  RunLoopUntil([] { return false; }, ms);
}

} // namespace tessaro::test
