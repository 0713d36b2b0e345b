#pragma once

// The dialog's warning for an address that another controller of the search
// already has: it names that controller, so that the technician does not
// recheck the digits of an address that is well written.

#include "network_settings.h"

#include <QString>

namespace tessaro::ui {

// `field` is the refused field (IP or PJLink) and `address` its value.
QString ClashWarning(SettingsField field, std::uint32_t address, const Clash& clash);

} // namespace tessaro::ui
