#include "message_boxes.h"

#include "box_icons.h"
#include "language.h"
#include "network_failure_text.h"
#include "visual_style.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

namespace tessaro::ui {
namespace {

// Owned by the window it belongs to (the dialog or box on top, else the
// active window): it stays above it and has no taskbar entry of its own.
void PrepareBox(QMessageBox& box, const QString& caption, const QString& text) {
  if (QWidget* owner = QApplication::activeModalWidget() != nullptr ? QApplication::activeModalWidget()
                                                                    : QApplication::activeWindow()) {
    box.setParent(owner, box.windowFlags() | Qt::Dialog);
  }
  box.setWindowTitle(caption);
  box.setText(text);
  box.setTextFormat(Qt::PlainText);
}

// The system's plain box: no style sheet, the system's font (the program's
// font is the application's) and the standard stop icon.
void PreparePlainBox(QMessageBox& box, const QString& caption, const QString& text) {
  PrepareBox(box, caption, text);
  box.setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
  box.setIcon(QMessageBox::Critical);
}

// The program's own boxes make no sound. Qt's Windows accessibility plays the
// system sound of a box's standard icon type (information, warning, critical),
// so these boxes carry their icon as a picture and have no icon type at all.
void PrepareStyledBox(QMessageBox& box, const QPixmap& picture, const QString& caption, const QString& text) {
  PrepareBox(box, caption, text);
  box.setIconPixmap(picture);
  ApplyProgramFont(box);
  ApplyVisualStyle(box);
}

// Modal for the whole program and centred on the screen, not over its owner:
// shown first, since a box takes its size as it is shown.
void Run(QMessageBox& box) {
  box.setWindowModality(Qt::ApplicationModal);
  box.show();
  if (const QScreen* screen = box.screen()) {
    box.move(box.pos() + screen->availableGeometry().center() - box.frameGeometry().center());
  }
  box.exec();
}

} // namespace

bool Confirm(const QString& text, Preselected preselected) {
  QMessageBox box;
  PrepareStyledBox(box, QuestionMarkPicture(), QCoreApplication::translate("Boxes", "Confirm"), text);
  QPushButton* yes = box.addButton(QCoreApplication::translate("Boxes", "&Yes"), QMessageBox::YesRole);
  QPushButton* no = box.addButton(QCoreApplication::translate("Boxes", "&No"), QMessageBox::NoRole);
  QPushButton* first = preselected == Preselected::Yes ? yes : no;
  box.setDefaultButton(first);
  box.setEscapeButton(no);
  first->setFocus();
  Run(box);
  // Closing the box by its title bar reports the escape button; only a click
  // on Yes counts as Yes.
  return box.clickedButton() == yes;
}

void Warn(const QString& text) {
  QMessageBox box;
  PrepareStyledBox(box, ExclamationMarkPicture(), QCoreApplication::translate("Boxes", "Warning"), text);
  QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
  box.setDefaultButton(ok);
  box.setEscapeButton(ok);
  Run(box);
}

void ShowError(const QString& message) {
  QMessageBox box;
  PreparePlainBox(box, ErrorBoxCaption(QFileInfo(QCoreApplication::applicationFilePath()).fileName()),
                  ErrorBoxText(message));
  box.setDefaultButton(box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole));
  Run(box);
}

QString ErrorMessage(const std::exception& error) {
  const auto* failure = dynamic_cast<const NetworkFailure*>(&error);
  if (failure == nullptr || CurrentLanguage() == Language::Japanese) {
    return QString::fromUtf8(error.what());
  }
  QString text = QString::fromStdString(NetworkFailureText(*failure));
  if (!text.isEmpty()) {
    text[0] = text[0].toUpper(); // a sentence of its own here
  }
  return text;
}

QString ErrorBoxCaption(const QString& executableFileName) {
  const QString name = executableFileName.section(QLatin1Char('.'), 0, 0);
  return name.left(1) + name.mid(1).toLower();
}

QString ErrorBoxText(const QString& message) {
  // Wanted: a "." is added only after a character above "." in code order,
  // so a message ending in "!", "-" or a space, for instance, gets none.
  if (!message.isEmpty() && message.back().unicode() > u'.') {
    return message + QLatin1Char('.');
  }
  return message;
}

void ShowStyleNotFound(const QString& styleName) {
  QMessageBox box;
  PreparePlainBox(box, QCoreApplication::translate("Boxes", "Error"),
                  QCoreApplication::translate("Boxes", "Style '%1' not found").arg(styleName));
  box.setDefaultButton(box.addButton(QCoreApplication::translate("Boxes", "&Close"), QMessageBox::AcceptRole));
  Run(box);
}

} // namespace tessaro::ui
