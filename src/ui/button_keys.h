#pragma once

// Enter on a focused button, as a Windows user expects.

class QKeyEvent;
class QWidget;

namespace tessaro::ui {

// Enter (either key) presses the push button that has the focus. True when it
// did, and the key is then used up.
bool EnterPressesFocusedButton(const QKeyEvent& event, QWidget* focus);

} // namespace tessaro::ui
