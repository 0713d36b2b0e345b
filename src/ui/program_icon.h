#pragma once

#include <QIcon>

namespace tessaro::ui {

// The program's icon, drawn rather than stored: a display with a signal.
QIcon ProgramIcon();

} // namespace tessaro::ui
