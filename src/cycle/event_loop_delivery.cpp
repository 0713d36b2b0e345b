#include "event_loop_delivery.h"

#include "socket_errors.h"
#include "socket_platform.h"
#include "udp_endpoint.h"

#include <QMetaObject>
#include <QSocketNotifier>
#include <QThread>

namespace tessaro {

namespace {

// A listener wakes the event loop through a pipe watched by a socket
// notifier: nothing is allocated per wake-up, and nothing but the endpoint's
// own queue passes between the threads. The next turn of a backlog, which the
// main thread asks for itself, is a posted call instead: it queues behind what
// the loop already has to do, and Windows ranks posted calls with timers,
// while a stream of socket messages there would keep every timer waiting.
class EventLoopWaker : public QObject {
public:
  EventLoopWaker(net::UdpEndpoint& endpoint, QObject* context) : QObject(context), endpoint_(endpoint) {
    if (const int error = signal_.Create(); error != 0) {
      net::RaiseSocketError(error);
    }
    notifier_ = new QSocketNotifier(static_cast<qintptr>(signal_.Native[0]), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
      signal_.Drain();
      endpoint_.RunPendingDeliveries();
    });
    endpoint.SetWakeMainLoop([this] {
      if (QThread::currentThread() != thread()) {
        signal_.Signal();
      } else if (!turnPosted_) {
        // One pending turn at a time: each turn asks for at most one more.
        turnPosted_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
              turnPosted_ = false;
              endpoint_.RunPendingDeliveries();
            },
            Qt::QueuedConnection);
      }
    });
  }

private:
  net::UdpEndpoint& endpoint_;
  net::WakeSignal signal_;
  QSocketNotifier* notifier_ = nullptr;
  bool turnPosted_ = false; // main thread only
};

} // namespace

void DeliverOnEventLoop(net::UdpEndpoint& endpoint, QObject* context) { new EventLoopWaker(endpoint, context); }

} // namespace tessaro
