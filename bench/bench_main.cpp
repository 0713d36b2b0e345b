// tessaro2-bench: delivery, close, search, start, event-loop lag, the site
// check and a readdress from the window. The whole set runs --runs times (compared variants take turns in each
// run) and every figure is printed as min / median / max over the runs. Runs
// only inside a private network namespace (scripts/bench.sh).

#include "bench_support.h"
#include "controller_fleet.h"
#include "controller_store.h"
#include "event_loop_delivery.h"
#include "main_form.h"
#include "message_boxes.h"
#include "network_settings.h"
#include "plan_preview.h"
#include "private_network.h"
#include "readdress_dialog.h"
#include "request_cycle.h"
#include "site_check.h"
#include "site_fixtures.h"
#include "udp_endpoint.h"
#include "udp_socket.h"
#include "visual_style.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QSysInfo>
#include <QTableWidget>
#include <QTemporaryFile>
#include <QTimer>
#include <QWindow>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <thread>

using namespace tessaro;
using namespace tessaro::bench;

namespace {

using support::LoopbackAddress;
using support::UdpSocket;

// A socket on a port the benchmark must have; it cannot go on without it.
std::unique_ptr<UdpSocket> BoundSocket(std::uint16_t port) {
  auto socket = std::make_unique<UdpSocket>(port);
  if (!socket->Bound()) {
    std::fprintf(stderr, "cannot bind UDP port %u\n", port);
    std::exit(1);
  }
  return socket;
}

// ---- 1. Delivery -----------------------------------------------------------

struct Delivered {
  std::atomic<long> Count{0};
  std::vector<double> LatencyUs;

  long Window = 1;

  void Record(const std::uint8_t* data) {
    std::int64_t sent = 0;
    std::memcpy(&sent, data, sizeof sent);
    LatencyUs.push_back(static_cast<double>(NowNs() - sent) / 1000.0);
    if ((Count.fetch_add(1, std::memory_order_release) + 1) % Window == 0) {
      Count.notify_all();
    }
  }
};

// Sends n datagrams to port 50002 in bursts of `window`, each once the one
// before was delivered, so none is lost to a full receive queue. The sender
// sleeps between bursts and takes no processor from the receiving side.
std::thread StartSender(Delivered& delivered, long n, long window) {
  delivered.Window = window;
  return std::thread([&delivered, n, window] {
    const UdpSocket socket;
    std::uint8_t payload[64] = {};
    for (long i = 0; i < n; ++i) {
      if (i % window == 0) {
        for (long seen = delivered.Count.load(std::memory_order_acquire); seen < i;
             seen = delivered.Count.load(std::memory_order_acquire)) {
          delivered.Count.wait(seen);
        }
      }
      const std::int64_t now = NowNs();
      std::memcpy(payload, &now, sizeof now);
      socket.SendTo(LoopbackAddress, HostUdpPort, payload);
    }
  });
}

struct DeliveryFigures {
  double Rate = 0;
  double MedianUs = 0;
  double P99Us = 0;
};

enum class Handoff { Endpoint, QtBlockingQueued, PlainRecv };

// One measurement: rate with bursts of 32, latency with one at a time.
DeliveryFigures MeasureDelivery(Handoff kind) {
  DeliveryFigures figures;
  for (const long window : {32L, 1L}) {
    const long n = window == 1 ? 5000 : 20000;
    Delivered delivered;
    delivered.LatencyUs.reserve(static_cast<std::size_t>(n));
    const auto done = [&] { return delivered.Count.load() >= n; };

    QObject context;
    std::unique_ptr<net::UdpEndpoint> endpoint;
    std::thread listener;
    std::atomic<bool> stop{false};
    std::unique_ptr<UdpSocket> socket;
    if (kind == Handoff::Endpoint) {
      endpoint = std::make_unique<net::UdpEndpoint>();
      endpoint->SetDefaultPort(HostUdpPort);
      DeliverOnEventLoop(*endpoint, &context);
      endpoint->SetOnUDPRead(
          [&](std::span<const std::uint8_t> data, const net::SocketBinding&) { delivered.Record(data.data()); });
      endpoint->SetActive(true);
    } else {
      socket = BoundSocket(HostUdpPort);
      listener = std::thread([&] {
        std::uint8_t buffer[8192];
        while (!stop.load()) {
          const auto from = socket->ReceiveInto(buffer, 100);
          if (!from || from->Length == 0) {
            continue;
          }
          if (kind == Handoff::PlainRecv) {
            delivered.Record(buffer);
          } else {
            QMetaObject::invokeMethod(
                &context, [&] { delivered.Record(buffer); }, Qt::BlockingQueuedConnection);
          }
        }
      });
    }
    const std::int64_t start = NowNs();
    std::thread sender = StartSender(delivered, n, window);
    if (kind == Handoff::PlainRecv) {
      while (!done()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    } else {
      RunLoopUntil(done, 60000);
    }
    const double seconds = static_cast<double>(NowNs() - start) / 1e9;
    sender.join();
    stop = true;
    if (listener.joinable()) {
      listener.join();
    }
    endpoint.reset();
    if (window == 1) {
      figures.MedianUs = Percentile(delivered.LatencyUs, 0.5);
      figures.P99Us = Percentile(delivered.LatencyUs, 0.99);
    } else {
      figures.Rate = static_cast<double>(n) / seconds;
    }
  }
  return figures;
}

// The three variants take turns, starting with a different one each run.
void BenchDelivery(int run) {
  std::printf("1. Delivery to the main thread (64-byte datagrams over loopback)\n");
  const Handoff kinds[] = {Handoff::Endpoint, Handoff::QtBlockingQueued, Handoff::PlainRecv};
  DeliveryFigures figures[3];
  for (int i = 0; i < 3; ++i) {
    const int k = (run + i) % 3;
    figures[k] = MeasureDelivery(kinds[k]);
  }
  const char* names[] = {"(a) UdpEndpoint, read-ahead queue", "(b) listener + Qt BlockingQueuedConnection",
                         "(c) plain recv loop, no hand-off"};
  for (int k = 0; k < 3; ++k) {
    Sample(std::string(names[k]) + ", rate", figures[k].Rate, "datagrams/s", 0);
    Sample(std::string(names[k]) + ", latency median", figures[k].MedianUs, "us");
    Sample(std::string(names[k]) + ", latency p99", figures[k].P99Us, "us");
  }
  Sample("rate (a)/(b)", figures[0].Rate / figures[1].Rate, "x", 2, "at least 3x");
  Sample("rate (a)/(c)", figures[0].Rate / figures[2].Rate, "x", 2, "at least 0.9x");
}

// ---- 2. Close --------------------------------------------------------------

void BenchClose() {
  std::printf("2. Closing the endpoint\n");
  for (const bool traffic : {false, true}) {
    std::vector<double> us;
    for (int round = 0; round < 30; ++round) {
      QObject context;
      net::UdpEndpoint endpoint;
      endpoint.SetDefaultPort(HostUdpPort);
      DeliverOnEventLoop(endpoint, &context);
      endpoint.SetOnUDPRead([](std::span<const std::uint8_t>, const net::SocketBinding&) {});
      endpoint.SetActive(true);
      std::atomic<bool> stop{false};
      std::thread sender;
      if (traffic) {
        sender = std::thread([&] {
          const UdpSocket socket;
          const std::uint8_t payload[64] = {};
          while (!stop) {
            socket.SendTo(LoopbackAddress, HostUdpPort, payload);
          }
        });
      }
      RunLoopUntil([] { return false; }, 20);
      const std::int64_t start = NowNs();
      endpoint.SetActive(false);
      us.push_back(static_cast<double>(NowNs() - start) / 1000.0);
      stop = true;
      if (sender.joinable()) {
        sender.join();
      }
    }
    const std::string name = traffic ? "close while datagrams arrive" : "close, idle";
    Sample(name + ", median", Percentile(us, 0.5), "us", 1, "under 10 ms");
    Sample(name + ", max", Percentile(us, 1.0), "us", 1, "under 10 ms");
  }
}

// ---- 3. Search of 32 controllers -------------------------------------------

// Controllers in a thread (32 unless told): each search request is answered
// by a reply from every one at once, or paced (a pause of 1 ms after every
// 256) where so many answer that a burst would overrun the receive buffer;
// the time the last one left is kept.
class ControllerThread {
public:
  explicit ControllerThread(int count = 32, bool paced = false) {
    thread_ = std::thread([this, count, paced] {
      sim::FleetOptions options;
      options.Count = count;
      sim::ControllerFleet fleet(options);
      std::uint8_t buffer[9000];
      while (!stop_) {
        const auto from = socket_->ReceiveInto(buffer, 50);
        if (!from) {
          continue;
        }
        int sent = 0;
        for (const auto& reply : fleet.HandleRequest(buffer, from->Length)) {
          socket_->SendTo(support::BroadcastAddress, HostUdpPort, reply);
          if (paced && ++sent % 256 == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
        }
        lastSentNs_ = NowNs();
      }
    });
  }
  ~ControllerThread() {
    stop_ = true;
    thread_.join();
  }
  // Sends a search and runs the loop until `done`; then the time the last
  // reply of this search left (0 when `done` never held).
  std::int64_t Search(RequestCycle& cycle, const std::function<bool()>& done, int timeoutMs) {
    lastSentNs_ = 0;
    cycle.SendSearchRequest();
    if (!RunLoopUntil(done, timeoutMs)) {
      return 0;
    }
    RunLoopUntil([this] { return lastSentNs_ != 0; }, 100);
    return lastSentNs_;
  }

private:
  std::unique_ptr<UdpSocket> socket_ = BoundSocket(DeviceUdpPort);
  std::atomic<bool> stop_{false};
  std::atomic<std::int64_t> lastSentNs_{0};
  std::thread thread_;
};

// Returns the window's median, for the burst of 1000 to be held against.
double BenchSearch() {
  std::printf("3. Search: 32 controllers answering at once\n");
  ControllerThread controllers;
  std::vector<double> headless;
  std::vector<double> window;
  int missing = 0;
  for (int round = 0; round < 10; ++round) {
    {
      RequestCycle cycle;
      std::int64_t lastSlot = 0;
      ControllerStore store;
      QObject::connect(&cycle, &RequestCycle::ReplyAccepted, [&](const DiscoveryPacket& reply, unsigned adapter) {
        if (store.Add(reply, adapter) && store.Found().size() == 32) {
          lastSlot = NowNs();
        }
      });
      cycle.Start();
      const std::int64_t sent = controllers.Search(
          cycle, [&] { return lastSlot != 0; }, 2000);
      missing += lastSlot == 0 ? 1 : 0;
      headless.push_back(static_cast<double>(lastSlot - sent) / 1000.0);
    }
    {
      ui::TMainForm form;
      form.FormCreate();
      form.show();
      // FIND is pressed on a window that is already on screen: its first
      // layout and paint are done before the search.
      RunLoopUntil([&] { return form.windowHandle() != nullptr && form.windowHandle()->isExposed(); }, 2000);
      RunLoopFor(100);
      std::int64_t lastRow = 0;
      QObject::connect(&form, &ui::TMainForm::DeviceListChanged, [&] {
        if (form.ListView1->model()->rowCount() == 32) {
          lastRow = NowNs();
        }
      });
      const std::int64_t sent = controllers.Search(
          form.Cycle(), [&] { return lastRow != 0; }, 2000);
      missing += lastRow == 0 ? 1 : 0;
      window.push_back(static_cast<double>(lastRow - sent) / 1000.0);
    }
  }
  Sample("last reply sent -> last slot (headless), median", Percentile(headless, 0.5), "us");
  Sample("last reply sent -> last row (offscreen window), median", Percentile(window, 0.5), "us", 1, "at most 1.5 ms");
  Sample("rounds where a reply was missing", missing, "", 0, "0");
  return Percentile(window, 0.5);
}

// A burst of 1000 replies into the window, which lists every one: the cost
// of a reply must not grow with the rows before it.
void BenchLargeBurst(double usFor32) {
  constexpr int Heard = 1000;
  std::printf("3b. Search: %d controllers answering at once, every one listed\n", Heard);
  ControllerThread controllers(Heard);
  std::vector<double> window;
  int taken = 0;
  int rows = 0;
  for (int round = 0; round < 5; ++round) {
    ui::TMainForm form;
    form.FormCreate();
    form.show();
    RunLoopUntil([&] { return form.windowHandle() != nullptr && form.windowHandle()->isExposed(); }, 2000);
    RunLoopFor(100);
    int accepted = 0;
    std::int64_t lastRow = 0;
    QObject::connect(&form.Cycle(), &RequestCycle::ReplyAccepted, [&] { ++accepted; });
    QObject::connect(&form, &ui::TMainForm::DeviceListChanged, [&] {
      if (form.ListView1->model()->rowCount() == Heard) {
        lastRow = NowNs();
      }
    });
    const std::int64_t sent = controllers.Search(
        form.Cycle(), [&] { return lastRow != 0; }, 3000);
    taken = accepted;
    rows = form.ListView1->model()->rowCount();
    if (sent != 0) {
      window.push_back(static_cast<double>(lastRow - sent) / 1000.0);
    }
  }
  const double median = Percentile(window, 0.5);
  Sample("burst of 1000: last reply sent -> last row (offscreen window), median", median, "us", 1, "within 2 ms");
  Sample("burst of 1000: that median against the figure for 32", median / usFor32, "x", 2, "at most 3x");
  Sample("burst of 1000: replies taken in, last round", taken, "", 0, "1000");
  Sample("burst of 1000: rows shown, last round", rows, "", 0, "1000");
}

// ---- 4. Start and memory ---------------------------------------------------

// The child: starts as the program does, prints when its main window is on
// screen, and, after a search of `count` controllers, its peak memory.
int StartChild(QApplication& app, int count) {
  ui::LoadVisualStyle(ui::ProgramStyleName);
  ui::TMainForm form;
  ui::RunHandler([&] { form.FormCreate(); });
  form.show();
  RunLoopUntil([&] { return form.windowHandle() != nullptr && form.windowHandle()->isExposed(); }, 10000);
  std::printf("shown %lld\n", static_cast<long long>(NowNs()));
  {
    ControllerThread controllers(count, count > 1000);
    form.Cycle().SendSearchRequest();
    RunLoopUntil([&] { return form.ListView1->model()->rowCount() == count; }, 3000);
  }
  std::printf("rows %d peak %ld\n", form.ListView1->model()->rowCount(), test::ProcessMemoryKb("VmHWM:"));
  (void)app;
  return 0;
}

// Runs the child; its start in ms, rows and peak memory in kB.
struct ChildRun {
  double StartMs = 0;
  int Rows = 0;
  long PeakKb = 0;
};
ChildRun RunChild(const char* self, const char* platform, int count) {
  QProcess child;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QT_QPA_PLATFORM", platform);
  child.setProcessEnvironment(environment);
  const std::int64_t start = NowNs();
  child.start(self, {"--start-child", QString::number(count)});
  child.waitForFinished(20000);
  long long shown = 0;
  ChildRun run;
  const std::string out = child.readAllStandardOutput().toStdString();
  std::sscanf(out.c_str(), "shown %lld\nrows %d peak %ld", &shown, &run.Rows, &run.PeakKb);
  run.StartMs = static_cast<double>(shown - start) / 1e6;
  return run;
}

void BenchStart(const char* self) {
  std::printf("4. Start: process start to main window shown; peak memory after a search of 32 and of 65,536\n");
  for (const char* platform : {"offscreen", "xcb"}) {
    if (std::strcmp(platform, "xcb") == 0 && qEnvironmentVariableIsEmpty("DISPLAY")) {
      std::printf("  start under Xvfb skipped: no DISPLAY\n");
      continue;
    }
    std::vector<double> ms;
    ChildRun run;
    for (int round = 0; round < 5; ++round) {
      run = RunChild(self, platform, 32);
      ms.push_back(run.StartMs);
    }
    const std::string where = std::strcmp(platform, "xcb") == 0 ? "under Xvfb" : "offscreen";
    Sample("start to window shown, " + where + ", median", Percentile(ms, 0.5), "ms", 1, "under 300 ms");
    Sample("peak RSS after a search of 32, " + where, static_cast<double>(run.PeakKb) / 1024.0, "MB", 1, "under 60 MB");
    Sample("rows after a search of 32, " + where, run.Rows, "", 0, "32");
  }
  // The store's bound: as many controllers as the list ever holds.
  const ChildRun full = RunChild(self, "offscreen", static_cast<int>(MaxControllersKept));
  Sample("peak RSS with 65,536 controllers listed, offscreen", static_cast<double>(full.PeakKb) / 1024.0, "MB", 1,
         "under 150 MB");
  Sample("rows listed of 65,536, offscreen", full.Rows, "", 0, "65536");
}

// ---- 5. Event-loop lag under a flood ---------------------------------------

// A 1 ms timer on the loop that delivers a flood, and the search windows that
// run meanwhile (each ended by its timer, a new one sent at once).
void BenchLag(const std::string& floodPath, const std::string& name, const QStringList& floodOptions, bool quietToo) {
  std::printf("5. Event-loop lateness under a %s (1 ms timer)\n", name.c_str());
  RequestCycle cycle;
  std::vector<double> windowMs;
  std::int64_t windowStart = 0;
  bool flooding = false;
  QObject::connect(&cycle, &RequestCycle::ReplyWindowEnded, [&] {
    const std::int64_t now = NowNs();
    if (flooding) {
      windowMs.push_back(static_cast<double>(now - windowStart) / 1e6);
    }
    windowStart = NowNs();
    cycle.SendSearchRequest();
  });
  cycle.Start();
  windowStart = NowNs();
  cycle.SendSearchRequest();
  std::vector<double> quiet;
  std::vector<double> lateness;
  std::vector<double>* samples = &quiet;
  std::int64_t last = NowNs();
  QTimer tick;
  tick.setTimerType(Qt::PreciseTimer);
  QObject::connect(&tick, &QTimer::timeout, [&] {
    const std::int64_t now = NowNs();
    samples->push_back(std::max(0.0, static_cast<double>(now - last) / 1e6 - 1.0));
    last = now;
  });
  tick.start(1);
  RunLoopUntil([] { return false; }, 1000);
  samples = &lateness;
  QProcess flood;
  flood.start(QString::fromStdString(floodPath),
              QStringList{"--count", "100000000", "--seconds", "3.5"} + floodOptions);
  flood.waitForStarted();
  flooding = true;
  RunLoopUntil([&] { return flood.state() == QProcess::NotRunning; }, 10000);
  flooding = false;
  // The sender's last line: "... sent N datagrams in S s (R/s)".
  const QString out = QString::fromLocal8Bit(flood.readAllStandardOutput().trimmed());
  const QString rate = out.section('(', -1).section('/', 0, 0);
  Sample("flood sender, " + name, rate.toDouble(), "datagrams/s", 0);
  if (quietToo) {
    Sample("lateness without flood, median", Percentile(quiet, 0.5), "ms", 2);
    Sample("lateness without flood, p99", Percentile(quiet, 0.99), "ms", 2);
  }
  Sample("lateness during a " + name + ", median", Percentile(lateness, 0.5), "ms", 2);
  Sample("lateness during a " + name + ", p99", Percentile(lateness, 0.99), "ms", 2, "under 1 ms");
  // The first window began before the flood: only those that began within it.
  if (windowMs.size() > 1) {
    windowMs.erase(windowMs.begin());
    Sample("one-second reply window during a " + name + ", longest", Percentile(windowMs, 1), "ms", 1, "under 1020 ms");
  }
}

// ---- 6. The site check -------------------------------------------------------

// The check of a large site after its search: every controller with its own
// addresses, one pair sharing an IP address and one IP address that is
// another's projector, so that the findings are few and the time is the
// check's own.
void BenchCheck() {
  std::printf("6. Site check of 20000 controllers\n");
  sim::FleetOptions options;
  options.Count = 20000;
  options.IpBase = 0x0A000001;
  options.Mask = 0xFF000000;
  options.Gateway = 0;
  options.PJLinkBase = 0x0B000001;
  std::vector<DiscoveryPacket> records = sim::ControllerFleet(options).Records();
  StoreIpv4(records[1], IpOffset, ReadNetworkSettings(records[0]).Ip);
  StoreIpv4(records[3], PJLinkOffset, ReadNetworkSettings(records[2]).Ip);
  const std::vector<FoundController> found = test::HeardAnywhere(records);
  const std::int64_t start = NowNs();
  const std::size_t findings = CheckSite(found).size();
  Sample("check of 20000 controllers, compute time", static_cast<double>(NowNs() - start) / 1e6, "ms", 1,
         "under 100 ms");
  Sample("check of 20000 controllers, findings", static_cast<double>(findings), "", 0, "2");
}

// ---- 7. Readdress from the window and apply -----------------------------

// Answers the modal window on top once it is there: polled, as a technician
// clicks when a window appears.
void WhenModal(const std::function<bool(QWidget&)>& act) {
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll, act] {
    if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && act(*modal)) {
      poll->stop();
      poll->deleteLater();
    }
  });
  poll->start(1);
}

// 100 controllers readdressed from the window (Yes to the last row's outcome
// shown), then moved on by apply of a plan of the same 100 rows (the
// program started to its exit).
void BenchReaddress(const std::string& cliPath) {
  constexpr int Count = 100;
  std::printf("7. Readdress of %d controllers: the window's preview Yes -> every outcome shown; apply\n", Count);
  ControllerThread controllers(Count);
  double windowMs = 0;
  int confirmed = 0;
  {
    ui::TMainForm form;
    form.FormCreate();
    form.show();
    controllers.Search(
        form.Cycle(), [&] { return form.ListView1->model()->rowCount() == Count; }, 3000);
    RunLoopUntil([&] { return !form.Cycle().ReplyWaiting(); }, 3000);
    form.ListView1->selectAll();
    std::int64_t yes = 0;
    std::int64_t shown = 0;
    auto* preview = form.findChild<ui::PlanPreview*>();
    WhenModal([&](QWidget& modal) {
      auto* readdress = qobject_cast<ui::ReaddressDialog*>(&modal);
      if (readdress == nullptr) {
        return false;
      }
      readdress->FirstIpEdit->setText(QStringLiteral("10.1.1.1"));
      readdress->MaskEdit->setText(QStringLiteral("255.255.0.0"));
      readdress->GatewayEdit->setText(QStringLiteral("10.1.0.1"));
      readdress->OkBtn->click();
      WhenModal([&](QWidget& next) {
        if (&next != preview || !preview->YesBtn->isEnabled()) {
          return false;
        }
        yes = NowNs();
        preview->YesBtn->click();
        // Polled each millisecond: the preview shows the summary once every
        // row's outcome is in.
        WhenModal([&](QWidget& last) {
          if (&last != preview || preview->YesBtn->isVisible()) {
            return false;
          }
          shown = NowNs();
          preview->NoBtn->click();
          return true;
        });
        return true;
      });
      return true;
    });
    form.EditBtnClick();
    windowMs = static_cast<double>(shown - yes) / 1e6;
    for (const FoundController& found : form.Found().Found()) {
      confirmed += ReadNetworkSettings(found.Record).Ip >> 16 == 0x0A01 ? 1 : 0; // 10.1.x.x
    }
  }
  QTemporaryFile plan;
  plan.open();
  std::string rows = "mac,ip,mask,gateway\n";
  for (int n = 1; n <= Count; ++n) {
    char row[96];
    std::snprintf(row, sizeof row, "02-5A-51-00-00-%02X,10.2.1.%d,255.255.0.0,10.2.0.1\n", n, n);
    rows += row;
  }
  plan.write(rows.data(), static_cast<qint64>(rows.size()));
  plan.close();
  QProcess apply;
  const std::int64_t start = NowNs();
  apply.start(QString::fromStdString(cliPath), {QStringLiteral("apply"), plan.fileName()});
  apply.waitForFinished(60000);
  const double applyMs = static_cast<double>(NowNs() - start) / 1e6;
  Sample("readdress of 100 from the window: Yes -> every outcome shown", windowMs, "ms", 1, "at most 2 s");
  Sample("readdress of 100 from the window: controllers at their new address", confirmed, "", 0, "100");
  Sample("apply of the same 100 rows, program start to exit (search included)", applyMs, "ms", 1, "for comparison");
  Sample("apply of the same 100 rows, exit code", apply.exitCode(), "", 0, "0");
}

} // namespace

int main(int argc, char** argv) {
  const std::string why = support::WhyNotPrivateNetwork();
  if (!why.empty()) {
    std::fprintf(stderr, "tessaro2-bench: refusing to run: %s (use scripts/bench.sh)\n", why.c_str());
    return 1;
  }
  const bool child = argc > 1 && std::strcmp(argv[1], "--start-child") == 0;
  if (!child && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  QApplication app(argc, argv);
  if (child) {
    return StartChild(app, argc > 2 ? std::atoi(argv[2]) : 32);
  }
  const std::string self = QCoreApplication::applicationFilePath().toStdString();
  const std::string flood = QCoreApplication::applicationDirPath().toStdString() + "/udp-flood";
  int runs = 5;
  // --only delivery,close,...: a part of the set, for trying a change; the
  // table of record is the whole set.
  std::string only;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0) {
      runs = std::max(1, std::atoi(argv[i + 1]));
    } else if (std::strcmp(argv[i], "--only") == 0) {
      only = std::string(",") + argv[i + 1] + ",";
    }
  }
  const auto chosen = [&](const char* part) {
    return only.empty() || only.find(std::string(",") + part + ",") != std::string::npos;
  };
  for (int run = 0; run < runs; ++run) {
    std::printf("== run %d of %d\n", run + 1, runs);
    if (chosen("delivery")) {
      BenchDelivery(run);
    }
    if (chosen("close")) {
      BenchClose();
    }
    if (chosen("search")) {
      BenchLargeBurst(BenchSearch());
    }
    if (chosen("start")) {
      BenchStart(self.c_str());
    }
    if (chosen("lag")) {
      BenchLag(flood, "junk flood", {}, true);
      BenchLag(flood, "flood of valid replies", {"--new-macs"}, false);
    }
    if (chosen("check")) {
      BenchCheck();
    }
    if (chosen("readdress")) {
      BenchReaddress(QCoreApplication::applicationDirPath().toStdString() + "/tessaro2-cli");
    }
  }

  std::printf("\n%d runs on %s\n\n| Benchmark | min | median | max | Goal |\n|---|---|---|---|---|\n", runs,
              QSysInfo::prettyProductName().toStdString().c_str());
  for (const Series& series : AllSeries()) {
    const auto figure = [&](double p) {
      return Fixed(Percentile(series.Values, p), series.Decimals) + (series.Unit.empty() ? "" : " " + series.Unit);
    };
    std::printf("| %s | %s | %s | %s | %s |\n", series.Benchmark.c_str(), figure(0).c_str(), figure(0.5).c_str(),
                figure(1).c_str(), series.Goal.c_str());
  }
  return 0;
}
