#pragma once

// Program start: the style, the main window, the hidden parameter dialog.

#include "language.h"

#include <QStringList>

#include <memory>
#include <optional>

class QApplication;

namespace tessaro::ui {

// Settles what must be settled before the QApplication exists. The windows
// are laid out in logical pixels and keep their size on a scaled display:
// Qt's scaling stays on, with fractional factors such as 1.5 passed through.
void PrepareApplication();

// The language the program's arguments choose (`--language ja|en`), else the
// system's; none for a language it does not know. Other arguments are not
// the program's and change nothing.
std::optional<Language> ChosenLanguage(const QStringList& arguments);

// What --help or --version asks for, to be printed before any window is
// made, so that neither needs a display; nothing for other arguments.
std::optional<QString> TextAskedFor(const QStringList& arguments);

class TMainForm;

// The main window, or none when the system refused what it needs (too few
// file descriptors left): the error box has said why.
std::unique_ptr<TMainForm> CreateMainForm();

// Takes the chosen language (or says that it is not known, and ends with 2),
// applies the named style (or shows why not), creates the windows, and runs
// the event loop until the main window closes.
int RunProgram(QApplication& app, const QString& styleName, const QStringList& arguments);

} // namespace tessaro::ui
