// Takes the README's pictures: the main window with controllers found by a
// search and one row selected, the parameter dialog for that row, the warning
// for an address another controller has, and the status bar after a change
// that the controller 02-5A-51-00-00-05 (silent to set requests) did not
// confirm, settled by the search after it. Runs against the simulator, inside
// a private network namespace, on any display (Xvfb); Qt's scale factor
// (QT_SCALE_FACTOR) is taken as the program takes it.
//
// usage: tessaro2-screenshots [DIR [SUFFIX [LANGUAGE]]]: DIR/main-window
// SUFFIX.png, DIR/parameter-dialog SUFFIX.png, DIR/clash-warning SUFFIX.png
// and DIR/unconfirmed-change SUFFIX.png, in LANGUAGE (ja, the default, or en)

#include "device_row.h"
#include "edit_dialog.h"
#include "main_form.h"
#include "private_network.h"
#include "program.h"
#include "visual_style.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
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

// The box that a modal loop about to start opens: once it is up, saved (when
// a path is given) and answered with its default button.
void AnswerBoxLater(const QString& path, bool& saved) {
  QTimer::singleShot(300, [path, &saved] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) {
      std::cerr << "no message box came up\n";
      return;
    }
    saved = path.isEmpty() || Save(*box, path);
    box->defaultButton()->click();
  });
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
  const std::optional<Language> language = LanguageNamed(argc > 3 ? QString::fromLocal8Bit(argv[3]) : "ja");
  if (!language) {
    std::cerr << "the language is ja or en\n";
    return 2;
  }
  UseLanguage(*language);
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
  dialog.ParamData = form.Found().Found()[1].Record;
  dialog.FoundControllers = &form.Found();
  dialog.SetupForm();
  dialog.show();
  QApplication::setActiveWindow(&dialog);
  dialog.IpAddrEdit->setFocus();
  Wait(300);
  if (!Save(dialog, out.filePath("parameter-dialog" + suffix + ".png"))) {
    return 1;
  }
  // Another controller's IP address typed into the dialog.
  bool saved = false;
  dialog.IpAddrEdit->setText(form.ListView1->model()->index(2, IpColumn).data().toString());
  AnswerBoxLater(out.filePath("clash-warning" + suffix + ".png"), saved);
  dialog.UpdateBtn->click();
  dialog.hide();
  if (!saved) {
    return 1;
  }

  // A change that the controller never confirms: EDIT, a new address, はい.
  form.ListView1->selectRow(4);
  QTimer::singleShot(300, [&] {
    dialog.IpAddrEdit->setText(QStringLiteral("192.168.0.60"));
    AnswerBoxLater({}, saved);
    dialog.UpdateBtn->click();
  });
  form.EditBtnClick();
  Wait(2600); // the reply window, then the search that settles the change
  form.ListView1->setFocus();
  if (!Save(form, out.filePath("unconfirmed-change" + suffix + ".png"))) {
    return 1;
  }
  std::cout << "found " << form.Found().Found().size() << " controllers; pictures in " << out.path().toStdString()
            << "\n";
  return form.Found().Found().empty() ? 1 : 0;
}
