#include "event_loop_delivery.h"

#include "socket_errors.h"
#include "socket_platform.h"
#include "udp_endpoint.h"

#include <QSocketNotifier>

namespace tessaro {

namespace {

// A listener wakes the event loop through a pipe watched by a socket
// notifier: nothing is allocated per wake-up, and nothing but the endpoint's
// own queue passes between the threads.
class EventLoopWaker : public QObject {
public:
  EventLoopWaker(net::UdpEndpoint& endpoint, QObject* context) : QObject(context) {
    if (const int error = signal_.Create(); error != 0) {
      net::RaiseSocketError(error);
    }
    notifier_ = new QSocketNotifier(static_cast<qintptr>(signal_.Native[0]), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this, &endpoint] {
      signal_.Drain();
      endpoint.RunPendingDeliveries();
    });
    endpoint.SetWakeMainLoop([this] { signal_.Signal(); });
  }

private:
  net::WakeSignal signal_;
  QSocketNotifier* notifier_ = nullptr;
};

} // namespace

void DeliverOnEventLoop(net::UdpEndpoint& endpoint, QObject* context) { new EventLoopWaker(endpoint, context); }

} // namespace tessaro
