#pragma once

// The dialog's warning for a refused settings field: the field's own text,
// then on a second line why, in the window's language; the command line says
// the same in its own words.

#include "network_settings.h"

#include <QString>

namespace tessaro::ui {

QString FieldWarning(SettingsField field);

// Why the field is refused (not why it clashes, which ClashWarning says):
// what is wrong with its text or its value, and whether the value is the one
// the controller holds now (`current`), which the technician did not type.
QString FieldReason(SettingsField field, const NetworkSettingsText& texts, const NetworkSettings& current);

// The field's warning as a box says it: its own text first, then, where there
// is one, the reason on a second line.
QString FieldWarningWithReason(SettingsField field, const NetworkSettingsText& texts, const NetworkSettings& current);

} // namespace tessaro::ui
