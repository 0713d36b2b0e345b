#pragma once

// The dialog's warning for a refused settings field; the command line says in
// its own words what is wrong.

#include "network_settings.h"

namespace tessaro {

// The warning for a field, in UTF-8.
const char* FieldWarning(SettingsField field);

} // namespace tessaro
