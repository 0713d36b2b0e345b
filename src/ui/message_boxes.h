#pragma once

// The program's message boxes: modal, centred on the screen. The confirmation
// and the warning are drawn in the program's style; the error box is plain.

#include <QString>

#include <exception>

namespace tessaro::ui {

// "確認" with Yes and No; Yes is the default unless No is preselected, Esc
// and N answer No. True only for Yes: closing the box is no answer.
enum class Preselected { Yes, No };
bool Confirm(const QString& text, Preselected preselected = Preselected::Yes);

// "警告" with one OK, which Esc also presses.
void Warn(const QString& text);

// The plain error box: stop icon, one OK, the program's title as caption.
void ShowError(const QString& message);

// The executable's file name up to its first dot, every character after the
// first in lower case.
QString ErrorBoxCaption(const QString& executableFileName);

// The message with "." appended when its last character's code is above ".".
QString ErrorBoxText(const QString& message);

// Shown at start when the named style is not among the program's resources.
void ShowStyleNotFound(const QString& styleName);

// An error as the error box says it: a network failure in the window's
// language (the endpoint's own words in Japanese), anything else as raised.
QString ErrorMessage(const std::exception& error);

// Runs an event handler; an error it raises ends it there, is shown in the
// error box, and the program goes on.
template <class Handler> void RunHandler(Handler&& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    ShowError(ErrorMessage(error));
  }
}

} // namespace tessaro::ui
