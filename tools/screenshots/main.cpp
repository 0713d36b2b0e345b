// Takes the README's pictures: the main window with controllers found by a
// search and one row selected, and the parameter dialog for that row. Runs
// against the simulator, inside a private network namespace, on any display
// (Xvfb); Qt's scale factor (QT_SCALE_FACTOR) is taken as the program takes it.
//
// usage: tessaro2-screenshots [DIR [SUFFIX]]: DIR/main-window SUFFIX.png and
// DIR/parameter-dialog SUFFIX.png

#include "edit_dialog.h"
#include "main_form.h"
#include "private_network.h"
#include "program.h"
#include "visual_style.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QLineEdit>
#include <QTableWidget>
#include <QTimer>

#include <iostream>

using namespace tessaro;
using namespace tessaro::ui;

namespace {

void Wait(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

bool Save(QWidget& window, const QString& path) {
  if (window.grab().save(path)) {
    return true;
  }
  std::cerr << "cannot write " << path.toStdString() << "\n";
  return false;
}

} // namespace

int main(int argc, char** argv) {
  const std::string why = support::WhyNotPrivateNetwork();
  if (!why.empty()) {
    std::cerr << "refusing to run: " << why << "\n";
    return 1;
  }
  PrepareApplication();
  QApplication app(argc, argv);
  const QDir out(argc > 1 ? argv[1] : "docs");
  const QString suffix = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
  LoadVisualStyle(ProgramStyleName);

  TMainForm form;
  form.FormCreate();
  form.show();
  Wait(300);

  // FIND without its confirmation box: the search itself is what is shown.
  form.StartSearch();
  Wait(1300);
  QApplication::setActiveWindow(&form); // in case no window manager runs
  form.ListView1->setFocus();
  form.ListView1->selectRow(1);
  Wait(100);
  if (!Save(form, out.filePath("main-window" + suffix + ".png"))) {
    return 1;
  }

  TEditDlgForm& dialog = *form.EditDlgForm;
  dialog.ParamData = form.Cycle().Devices().Slot(1);
  dialog.SetupForm();
  dialog.show();
  QApplication::setActiveWindow(&dialog);
  dialog.IpAddrEdit->setFocus();
  Wait(300);
  if (!Save(dialog, out.filePath("parameter-dialog" + suffix + ".png"))) {
    return 1;
  }
  std::cout << "found " << form.Cycle().Devices().DeviceCount() << " controllers; pictures in "
            << out.path().toStdString() << "\n";
  return form.Cycle().Devices().DeviceCount() > 0 ? 0 : 1;
}
