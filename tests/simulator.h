#pragma once

// The controller simulator as a child process, for end-to-end tests.

#include <QDeadlineTimer>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#ifdef _WIN32
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <functional>
#endif

namespace tessaro::test {

#ifndef _WIN32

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

#else

// Under Wine the simulator is the Linux program, run through
// wine_simulator.sh: Wine gives no handle to a Linux process, so files in a
// folder of the build tree stand in for its output pipe and its kill.
class Simulator {
public:
  explicit Simulator(QStringList arguments) : folder_(NextFolder()) {
    QDir(Windows(folder_)).removeRecursively();
    QDir().mkpath(Windows(folder_));
    QStringList command{TESSARO_SIM_WRAPPER, folder_, TESSARO_SIM_PATH};
    command << arguments << "--seconds"
            << "120";
    const bool launched = QProcess::startDetached(QStringLiteral("Z:/bin/sh"), command);
    // The simulator prints one line once its port is bound.
    ready_ = launched && WaitFor([this] {
               QFile out(Windows(folder_ + "/out"));
               return out.open(QIODevice::ReadOnly) && out.readAll().contains('\n');
             });
    EXPECT_TRUE(ready_) << "the simulator did not start";
  }
  ~Simulator() {
    Stop();
    QDir(Windows(folder_)).removeRecursively();
  }
  Simulator(const Simulator&) = delete;
  Simulator& operator=(const Simulator&) = delete;

  void Stop() {
    if (stopped_) {
      return;
    }
    stopped_ = true;
    QFile stop(Windows(folder_ + "/stop"));
    EXPECT_TRUE(stop.open(QIODevice::WriteOnly)) << "the simulator cannot be stopped";
    stop.close();
    WaitFor([this] { return QFile::exists(Windows(folder_ + "/stopped")); });
  }

private:
  static QString NextFolder() {
    static int started = 0;
    return QStringLiteral("%1/simulator-%2-%3")
        .arg(TESSARO_SIM_FOLDER)
        .arg(QCoreApplication::applicationPid())
        .arg(++started);
  }

  // A Linux path as Wine's drive Z: shows it.
  static QString Windows(const QString& linuxPath) { return QStringLiteral("Z:") + linuxPath; }

  static bool WaitFor(const std::function<bool()>& done) {
    const QDeadlineTimer deadline(5000);
    while (!done()) {
      if (deadline.hasExpired()) {
        return false;
      }
      QThread::msleep(10);
    }
    return true;
  }

  QString folder_;
  bool ready_ = false;
  bool stopped_ = false;
};

#endif

} // namespace tessaro::test
