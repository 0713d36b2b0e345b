#pragma once

// Hands a socket endpoint's deliveries to a Qt event loop.

#include <QObject>

namespace tessaro {

namespace net {
class UdpEndpoint;
}

// Makes the endpoint's deliveries run on the Qt event loop of `context`'s
// thread, including the nested loops of modal dialogs and message boxes.
// The context must outlive every time the endpoint is open.
void DeliverOnEventLoop(net::UdpEndpoint& endpoint, QObject* context);

} // namespace tessaro
