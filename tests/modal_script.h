#pragma once

// Drives real modal windows from a timer: each step runs once the previous
// one reported done, while the code under test sits in its modal loop.

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <deque>
#include <functional>
#include <ostream>

// Readable QString values in test failures.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace tessaro::test {

class ModalScript {
public:
  ModalScript() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (pending_ || steps_.empty() || !steps_.front().Ready()) {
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
    });
    timer_.start(5);
  }

  // Runs the action once `ready` holds and the previous action has started.
  ModalScript& Then(std::function<bool()> ready, std::function<void()> action) {
    steps_.push_back({std::move(ready), std::move(action)});
    return *this;
  }

  // The next step acts on the message box on top, once one is there.
  ModalScript& OnMessageBox(const std::function<void(QMessageBox&)>& action) {
    return Then([] { return TopMessageBox() != nullptr; },
                [action] {
                  if (QMessageBox* box = TopMessageBox()) {
                    action(*box);
                  }
                });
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
  };
  QTimer timer_;
  std::deque<Step> steps_;
  bool pending_ = false;
};

struct BoxSeen {
  QString Title;
  QString Text;
  QMessageBox::Icon Icon = QMessageBox::NoIcon;
  QStringList Buttons;
  QString DefaultButton;
  QString FocusedButton;
};

inline BoxSeen Describe(QMessageBox& box) {
  BoxSeen seen{box.windowTitle(), box.text(), box.icon(), {}, {}, {}};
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

} // namespace tessaro::test
