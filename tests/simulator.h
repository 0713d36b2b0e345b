#pragma once

// The controller simulator as a child process, for end-to-end tests.

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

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

// Whether the simulator writes what it receives into a log the test reads.
enum class RequestLog { Off, On };

#ifndef _WIN32

class Simulator {
public:
  explicit Simulator(QStringList arguments, RequestLog log = RequestLog::Off) {
    if (log == RequestLog::On) {
      arguments << "--log" << logDir_.filePath("requests.log");
    }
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

  // What the simulator logged (RequestLog::On).
  QByteArray Log() const {
    QFile file(logDir_.filePath("requests.log"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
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

  QTemporaryDir logDir_;
  QProcess process_;
  bool ready_ = false;
};

// Runs a shell command of the host and gives its exit status.
inline int RunHostCommand(const QString& command) {
  return QProcess::execute(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
}

#else

// A Linux path as Wine's drive Z: shows it.
inline QString Windows(const QString& linuxPath) { return QStringLiteral("Z:") + linuxPath; }

inline bool WaitFor(const std::function<bool()>& done) {
  const QDeadlineTimer deadline(5000);
  while (!done()) {
    if (deadline.hasExpired()) {
      return false;
    }
    QThread::msleep(10);
  }
  return true;
}

// Runs a shell command of the host (Linux, under Wine) and gives its exit
// status. Wine gives no handle to wait on a Linux program, so the command
// writes its status into a file of the build tree; -1 when none comes.
inline int RunHostCommand(const QString& command) {
  static int run = 0;
  const QString status = QStringLiteral("%1/host-command-%2-%3")
                             .arg(TESSARO_SIM_FOLDER)
                             .arg(QCoreApplication::applicationPid())
                             .arg(++run);
  QFile::remove(Windows(status)); // left by an earlier process of the same number
  // The command and the status file go in as arguments, so no quoting can break either.
  if (!QProcess::startDetached(QStringLiteral("Z:/bin/sh"),
                               {QStringLiteral("-c"), QStringLiteral("sh -c \"$1\"\necho $? >\"$2\""),
                                QStringLiteral("host-command"), command, status})) {
    return -1;
  }
  QByteArray written;
  WaitFor([&] {
    QFile file(Windows(status));
    written = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    return written.contains('\n');
  });
  QFile::remove(Windows(status));
  bool number = false;
  const int code = written.trimmed().toInt(&number);
  return number ? code : -1;
}

// Under Wine the simulator is the Linux program, run through
// wine_simulator.sh: Wine gives no handle to a Linux process, so files in a
// folder of the build tree stand in for its output pipe and its kill.
class Simulator {
public:
  explicit Simulator(QStringList arguments, RequestLog log = RequestLog::Off) : folder_(NextFolder()) {
    QDir(Windows(folder_)).removeRecursively();
    QDir().mkpath(Windows(folder_));
    if (log == RequestLog::On) {
      arguments << "--log" << folder_ + "/requests.log"; // a path of the Linux simulator
    }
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

  // What the simulator logged (RequestLog::On).
  QByteArray Log() const {
    QFile file(Windows(folder_ + "/requests.log"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

private:
  static QString NextFolder() {
    static int started = 0;
    return QStringLiteral("%1/simulator-%2-%3")
        .arg(TESSARO_SIM_FOLDER)
        .arg(QCoreApplication::applicationPid())
        .arg(++started);
  }

  QString folder_;
  bool ready_ = false;
  bool stopped_ = false;
};

#endif

} // namespace tessaro::test
