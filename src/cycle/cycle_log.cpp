#include "cycle_log.h"

namespace tessaro {

Q_LOGGING_CATEGORY(NetLog, "tessaro.net", QtWarningMsg)
Q_LOGGING_CATEGORY(CycleLog, "tessaro.cycle", QtWarningMsg)

void LogTraffic() { QLoggingCategory::setFilterRules(QStringLiteral("tessaro.*.debug=true")); }

} // namespace tessaro
