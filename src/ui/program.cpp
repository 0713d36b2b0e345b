#include "program.h"

#include "main_form.h"
#include "message_boxes.h"
#include "program_icon.h"
#include "visual_style.h"

#include <QApplication>
#include <QScreen>

namespace tessaro::ui {

void PrepareApplication() {
  QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
}

int RunProgram(QApplication& app, const QString& styleName) {
  app.setWindowIcon(ProgramIcon());
  if (!LoadVisualStyle(styleName)) {
    ShowStyleNotFound(styleName);
  }
  TMainForm mainForm;
  // An error here (port 50002 taken) is shown before the window appears.
  RunHandler([&] { mainForm.FormCreate(); });
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    mainForm.move(screen->availableGeometry().center() - mainForm.rect().center());
  }
  mainForm.show();
  return app.exec();
}

} // namespace tessaro::ui
