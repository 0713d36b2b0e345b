#pragma once

// The controller simulator as a child process, for end-to-end tests.

#include <QDeadlineTimer>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

namespace tessaro::test {

class Simulator {
public:
  explicit Simulator(QStringList arguments) {
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(TESSARO_SIM_PATH, arguments << "--seconds"
                                               << "120");
    ready_ = process_.waitForStarted(5000) && WaitForReadyLine(5000);
    EXPECT_TRUE(ready_) << "the simulator did not start";
  }
  ~Simulator() { Stop(); }
  Simulator(const Simulator&) = delete;
  Simulator& operator=(const Simulator&) = delete;

  void Stop() {
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished(5000);
    }
  }

private:
  // The simulator prints one line once its port is bound; tests send only
  // after it.
  bool WaitForReadyLine(int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!process_.canReadLine()) {
      if (deadline.hasExpired() || !process_.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
        return false;
      }
    }
    return process_.readLine().startsWith("zq-dc810-sim:");
  }

  QProcess process_;
  bool ready_ = false;
};

} // namespace tessaro::test
