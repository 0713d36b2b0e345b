#include "message_boxes.h"

#include "visual_style.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace tessaro::ui {
namespace {

// No parent: the box is application modal and centred on the screen.
void PrepareBox(QMessageBox& box, QMessageBox::Icon icon, const QString& caption, const QString& text) {
  box.setIcon(icon);
  box.setWindowTitle(caption);
  box.setText(text);
  box.setTextFormat(Qt::PlainText);
}

} // namespace

bool Confirm(const QString& text) {
  QMessageBox box;
  PrepareBox(box, QMessageBox::Question, QStringLiteral("確認"), text);
  QPushButton* yes = box.addButton(QStringLiteral("はい(&Y)"), QMessageBox::YesRole);
  QPushButton* no = box.addButton(QStringLiteral("いいえ(&N)"), QMessageBox::NoRole);
  box.setDefaultButton(yes);
  box.setEscapeButton(no);
  yes->setFocus();
  ApplyVisualStyle(box);
  box.exec();
  // Closing the box by its title bar reports the escape button; only a click
  // on Yes counts as Yes.
  return box.clickedButton() == yes;
}

void Warn(const QString& text) {
  QMessageBox box;
  PrepareBox(box, QMessageBox::Warning, QStringLiteral("警告"), text);
  QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
  box.setDefaultButton(ok);
  box.setEscapeButton(ok);
  ApplyVisualStyle(box);
  box.exec();
}

void ShowError(const QString& message) {
  QMessageBox box;
  PrepareBox(box, QMessageBox::Critical, ErrorBoxCaption(QFileInfo(QCoreApplication::applicationFilePath()).fileName()),
             ErrorBoxText(message));
  box.setDefaultButton(box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole));
  box.exec();
}

QString ErrorBoxCaption(const QString& executableFileName) {
  const QString name = executableFileName.section(QLatin1Char('.'), 0, 0);
  return name.left(1) + name.mid(1).toLower();
}

QString ErrorBoxText(const QString& message) {
  if (!message.isEmpty() && message.back().unicode() > u'.') {
    return message + QLatin1Char('.');
  }
  return message;
}

void ShowStyleNotFound(const QString& styleName) {
  QMessageBox box;
  PrepareBox(box, QMessageBox::Critical, QStringLiteral("エラー"),
             QStringLiteral("スタイル '%1' が見つかりません").arg(styleName));
  box.setDefaultButton(box.addButton(QStringLiteral("閉じる(&C)"), QMessageBox::AcceptRole));
  box.exec();
}

} // namespace tessaro::ui
