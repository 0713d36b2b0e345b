#pragma once

// What the program says of its traffic when asked to (off by default): a
// technician who misses a controller sees which datagrams came in and why
// each was dropped. The window honours QT_LOGGING_RULES ("tessaro.*=true");
// tessaro2-cli --verbose turns both on to standard error.

#include <QLoggingCategory>

namespace tessaro {

// Each request sent and each datagram received: adapter, sender, size
// ("tessaro.net").
const QLoggingCategory& NetLog();
// What became of each datagram: a reply passed on, or why it was dropped
// ("tessaro.cycle").
const QLoggingCategory& CycleLog();

// Turns both on (tessaro2-cli --verbose); Qt's message pattern says how
// each line begins.
void LogTraffic();

} // namespace tessaro
