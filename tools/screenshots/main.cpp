// Takes the README's pictures: the main window with controllers found by a
// search and one row selected, the parameter dialog for that row, the warning
// for an address another controller has, the status bar after a change that
// the controller 02-5A-51-00-00-05 (silent to set requests) did not confirm,
// settled by the search after it, and four controllers readdressed at once:
// the readdress dialog, its preview and each row's outcome. Runs against a
// simulator just started (six controllers), inside a private network
// namespace, on any display (Xvfb); Qt's scale factor (QT_SCALE_FACTOR) is
// taken as the program takes it.
//
// usage: tessaro2-screenshots [DIR [SUFFIX [LANGUAGE]]]: DIR/main-window
// SUFFIX.png, DIR/parameter-dialog SUFFIX.png, DIR/clash-warning SUFFIX.png,
// DIR/unconfirmed-change SUFFIX.png, DIR/readdress-dialog SUFFIX.png,
// DIR/readdress-preview SUFFIX.png and DIR/readdress-outcome SUFFIX.png, in
// LANGUAGE (ja, the default, or en)

#include "device_row.h"
#include "edit_dialog.h"
#include "main_form.h"
#include "plan_preview.h"
#include "private_network.h"
#include "program.h"
#include "readdress_dialog.h"
#include "visual_style.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include <functional>
#include <iostream>

using namespace tessaro;
using namespace tessaro::ui;

namespace {

// Selects the rows from `first` to `last` alone, as a click and a
// Shift+click do.
void SelectRows(TMainForm& form, int first, int last) {
  const QAbstractItemModel& model = *form.ListView1->model();
  form.ListView1->selectionModel()->select(QItemSelection(model.index(first, 0), model.index(last, 0)),
                                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Runs `act` on the modal window of type W once it is up.
template <class W> void WhenUp(const std::function<void(W&)>& act) {
  QTimer::singleShot(400, [act] {
    if (auto* window = qobject_cast<W*>(QApplication::activeModalWidget())) {
      act(*window);
    } else {
      std::cerr << "the window did not come up\n";
      if (QWidget* other = QApplication::activeModalWidget()) {
        other->close();
      }
    }
  });
}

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
  SelectRows(form, 1, 1);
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
  SelectRows(form, 4, 4);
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

  // Four controllers readdressed from 192.168.0.40, one of them on DHCP.
  bool pictures = true;
  const auto save = [&](QWidget& window, const char* name) {
    pictures = Save(window, out.filePath(name + suffix + ".png")) && pictures;
  };
  SelectRows(form, 0, 3);
  WhenUp<ReaddressDialog>([&](ReaddressDialog& readdress) {
    readdress.FirstIpEdit->setText(QStringLiteral("192.168.0.40"));
    Wait(100);
    save(readdress, "readdress-dialog");
    WhenUp<PlanPreview>([&](PlanPreview& preview) {
      save(preview, "readdress-preview");
      preview.YesBtn->click();
      QTimer::singleShot(1500, [&] {
        save(preview, "readdress-outcome");
        preview.NoBtn->click();
      });
    });
    readdress.OkBtn->click();
  });
  form.EditBtnClick();
  if (!pictures) {
    return 1;
  }
  std::cout << "found " << form.Found().Found().size() << " controllers; pictures in " << out.path().toStdString()
            << "\n";
  return form.Found().Found().empty() ? 1 : 0;
}
