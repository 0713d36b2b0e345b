#pragma once

// Drives real modal windows from a timer: each step runs once the previous
// one reported done, while the code under test sits in its modal loop. A step
// that is not ready by its deadline fails the test and closes every modal
// window, so a script gone wrong ends its test with a message, not a hang.

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <ostream>
#include <string>
#include <utility>

// Readable QString values in test failures.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace tessaro::test {

class ModalScript {
public:
  explicit ModalScript(std::chrono::milliseconds deadline = std::chrono::seconds(10)) : deadline_(deadline) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    timer_.start(5);
  }

  // Runs the action once `ready` holds and the previous action has started;
  // `what` names the step in a failure.
  ModalScript& Then(std::function<bool()> ready, std::function<void()> action, std::string what = "a step") {
    if (steps_.empty()) {
      waiting_.start();
    }
    steps_.push_back({std::move(ready), std::move(action), std::move(what), ++stepsAdded_});
    return *this;
  }

  // The next step acts on the message box on top, once one is there.
  ModalScript& OnMessageBox(const std::function<void(QMessageBox&)>& action) {
    return Then([] { return TopMessageBox() != nullptr; },
                [action] {
                  if (QMessageBox* box = TopMessageBox()) {
                    action(*box);
                  }
                },
                "a message box");
  }

  bool Finished() const { return steps_.empty() && !pending_; }

  static QMessageBox* TopMessageBox() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    return box != nullptr && box->isVisible() ? box : nullptr;
  }

private:
  struct Step {
    std::function<bool()> Ready;
    std::function<void()> Action;
    std::string What;
    int Number;
  };

  void Tick() {
    if (abandoned_) {
      CloseModalWindows();
      return;
    }
    if (pending_ || steps_.empty()) {
      return;
    }
    if (!steps_.front().Ready()) {
      if (std::chrono::milliseconds(waiting_.elapsed()) > deadline_) {
        Abandon();
      }
      return;
    }
    // The action is posted, not run here: it may open a modal loop of its
    // own, and this timer does not fire again while its handler runs.
    pending_ = true;
    QMetaObject::invokeMethod(
        &timer_,
        [this, action = steps_.front().Action] {
          pending_ = false;
          action();
        },
        Qt::QueuedConnection);
    steps_.pop_front();
    waiting_.start();
  }

  void Abandon() {
    const Step& step = steps_.front();
    ADD_FAILURE() << "modal script: step " << step.Number << " (" << step.What << ") was not ready within "
                  << deadline_.count() << " ms; every modal window is closed and the script ends";
    steps_.clear();
    abandoned_ = true;
    CloseModalWindows();
  }

  // From now on every modal window that opens is closed as well, so the code
  // under test returns.
  static void CloseModalWindows() {
    for (int i = 0; i < 16; ++i) {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr) {
        return;
      }
      if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        dialog->reject();
      } else {
        modal->hide();
      }
    }
  }

  QTimer timer_;
  std::deque<Step> steps_;
  std::chrono::milliseconds deadline_;
  QElapsedTimer waiting_;
  int stepsAdded_ = 0;
  bool pending_ = false;
  bool abandoned_ = false;
};

struct BoxSeen {
  QString Title;
  QString Text;
  QMessageBox::Icon Icon = QMessageBox::NoIcon;
  bool HasPicture = false; // an icon drawn by the program
  bool Styled = false;     // drawn with a style sheet
  QFont Font;
  QStringList Buttons;
  QString DefaultButton;
  QString FocusedButton;
};

inline BoxSeen Describe(QMessageBox& box) {
  BoxSeen seen{box.windowTitle(),
               box.text(),
               box.icon(),
               !box.iconPixmap().isNull(),
               !box.styleSheet().isEmpty(),
               box.font(),
               {},
               {},
               {}};
  for (QAbstractButton* button : box.buttons()) {
    seen.Buttons << button->text();
  }
  if (box.defaultButton() != nullptr) {
    seen.DefaultButton = box.defaultButton()->text();
  }
  if (auto* focused = qobject_cast<QAbstractButton*>(box.focusWidget())) {
    seen.FocusedButton = focused->text();
  }
  return seen;
}

inline QAbstractButton* ButtonWithText(QMessageBox& box, const QString& text) {
  for (QAbstractButton* button : box.buttons()) {
    if (button->text() == text) {
      return button;
    }
  }
  return nullptr;
}

// Clicks the box's button with this text; without one, the test fails and the
// box is closed.
inline void Press(QMessageBox& box, const QString& text) {
  if (QAbstractButton* button = ButtonWithText(box, text)) {
    button->click();
    return;
  }
  ADD_FAILURE() << "no button " << text.toStdString() << " in the box " << box.text().toStdString();
  box.reject();
}

} // namespace tessaro::test
