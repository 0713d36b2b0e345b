#include "cycle_log.h"

namespace tessaro {

// Debug messages off unless a rule turns them on.
const QLoggingCategory& NetLog() {
  static const QLoggingCategory category("tessaro.net", QtWarningMsg);
  return category;
}

const QLoggingCategory& CycleLog() {
  static const QLoggingCategory category("tessaro.cycle", QtWarningMsg);
  return category;
}

void LogTraffic() { QLoggingCategory::setFilterRules(QStringLiteral("tessaro.*.debug=true")); }

} // namespace tessaro
