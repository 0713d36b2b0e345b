#pragma once

// The warning shown for a refused settings field, the same in the dialog and
// on the command line.

#include "network_settings.h"

namespace tessaro {

// The warning for a field, in UTF-8.
const char* FieldWarning(SettingsField field);

} // namespace tessaro
