#pragma once

// Program start: the style, the main window, the hidden parameter dialog.

#include <QString>

class QApplication;

namespace tessaro::ui {

// Applies the named style (or shows why not), creates the windows, and runs
// the event loop until the main window closes.
int RunProgram(QApplication& app, const QString& styleName);

} // namespace tessaro::ui
