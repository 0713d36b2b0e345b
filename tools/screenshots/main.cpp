// Takes the README's pictures: the main window with controllers found by a
// search, and the parameter dialog for one of them. Runs against the
// simulator, inside a private network namespace, on any display (Xvfb).

#include "edit_dialog.h"
#include "main_form.h"
#include "private_network.h"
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

} // namespace

int main(int argc, char** argv) {
  const std::string why = WhyNotPrivateNetwork();
  if (!why.empty()) {
    std::cerr << "refusing to run: " << why << "\n";
    return 1;
  }
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  QApplication app(argc, argv);
  const QDir out(argc > 1 ? argv[1] : "docs");
  LoadVisualStyle(ProgramStyleName);

  TMainForm form;
  form.FormCreate();
  TEditDlgForm dialog(&form);
  form.EditDlgForm = &dialog;
  form.show();
  Wait(300);

  // FIND without its confirmation box: the search itself is what is shown.
  form.Cycle().ClearDevices();
  form.ListView1->setRowCount(0);
  form.Cycle().SendSearchRequest();
  Wait(1300);
  QApplication::setActiveWindow(&form); // no window manager under Xvfb
  form.ListView1->setFocus();
  form.ListView1->selectRow(1);
  Wait(100);
  if (!form.grab().save(out.filePath("main-window.png"))) {
    std::cerr << "cannot write " << out.filePath("main-window.png").toStdString() << "\n";
    return 1;
  }

  dialog.ParamData = form.Cycle().Devices().Slot(1);
  dialog.SetupForm();
  dialog.show();
  QApplication::setActiveWindow(&dialog);
  dialog.IpAddrEdit->setFocus();
  Wait(300);
  dialog.grab().save(out.filePath("parameter-dialog.png"));
  std::cout << "found " << form.Cycle().Devices().DeviceCount() << " controllers; pictures in "
            << out.path().toStdString() << "\n";
  return form.Cycle().Devices().DeviceCount() > 0 ? 0 : 1;
}
