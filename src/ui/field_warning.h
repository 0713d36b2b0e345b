#pragma once

// The dialog's warning for a refused settings field; the command line says in
// its own words what is wrong.

#include "network_settings.h"

#include <QString>

namespace tessaro::ui {

QString FieldWarning(SettingsField field);

} // namespace tessaro::ui
