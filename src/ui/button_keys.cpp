/*
 * Turns Return or Enter into a click on the focused push button; without one it returns false and
 * clicks nothing.
 */
#include "button_keys.h"

#include <QKeyEvent>
#include <QPushButton>

namespace tessaro::ui {

bool EnterPressesFocusedButton(const QKeyEvent& event, QWidget* focus) {
  if (event.key() != Qt::Key_Return && event.key() != Qt::Key_Enter) {
    return false;
  }
  auto* button = qobject_cast<QPushButton*>(focus);
  if (button == nullptr) {
    return false;
  }
  button->click();
  return true;
}

} // namespace tessaro::ui
