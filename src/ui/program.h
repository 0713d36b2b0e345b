#pragma once

// Program start: the style, the main window, the hidden parameter dialog.

#include <QString>

class QApplication;

namespace tessaro::ui {

// Settles what must be settled before the QApplication exists. The windows
// are laid out in logical pixels and keep their size on a scaled display:
// Qt's scaling stays on, with fractional factors such as 1.5 passed through.
void PrepareApplication();

// Applies the named style (or shows why not), creates the windows, and runs
// the event loop until the main window closes.
int RunProgram(QApplication& app, const QString& styleName);

} // namespace tessaro::ui
