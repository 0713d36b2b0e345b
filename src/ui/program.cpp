/*
 * Starts the window program: settles display scaling, reads the command-line arguments, then
 * builds and runs the main window. TextAskedFor and ChosenLanguage work on the argument list
 * alone, while RunProgram is handed a finished QApplication. RunProgram sets the language first,
 * because its own error text is translated, then the icon and the style, and creates the form
 * last. Its result is the exit code: 2 for an unknown language, 1 when no form could be made,
 * otherwise what the event loop returns.
 */
#include "program.h"

#include "main_form.h"
#include "message_boxes.h"
#include "program_icon.h"
#include "tessaro_version.h"
#include "visual_style.h"

#include <QApplication>
#include <QCoreApplication>
#include <QScreen>

#include <memory>

namespace tessaro::ui {

void PrepareApplication() {
  QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
}

std::optional<Language> ChosenLanguage(const QStringList& arguments) {
  const QString option = QStringLiteral("--language");
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    if (arguments[i] == option) {
      // A trailing --language without a value looks up an empty name instead of reading past the
      // end of the list.
      return LanguageNamed(i + 1 < arguments.size() ? arguments[i + 1] : QString());
    }
    // The option is 10 characters long, so cutting 11 from "--language=ja" leaves "ja".
    if (arguments[i].startsWith(option + QLatin1Char('='))) {
      return LanguageNamed(arguments[i].mid(option.size() + 1));
    }
  }
  return SystemLanguage();
}

std::optional<QString> TextAskedFor(const QStringList& arguments) {
  if (arguments.contains(QStringLiteral("--version"))) {
    return QStringLiteral("Tessaro2 " TESSARO_VERSION "\n");
  }
  if (arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h")) ||
      arguments.contains(QStringLiteral("/?"))) {
    return QStringLiteral(
        "Usage: Tessaro2 [--language ja|en]\n"
        "Finds the ZQ-DC810 display controllers on this PC's networks and changes their network settings, in a\n"
        "window.\n"
        "\n"
        "  --language ja|en  the window's language (Japanese or English; without it, the PC's)\n"
        "  --help            this help\n"
        "  --version         the program's version\n"
        "\n"
        "The same from a terminal or a script: tessaro2-cli --help\n");
  }
  return std::nullopt;
}

int RunProgram(QApplication& app, const QString& styleName, const QStringList& arguments) {
  const std::optional<Language> language = ChosenLanguage(arguments);
  // Runs even when the argument named no known language, so that the refusal below has a language
  // to appear in.
  UseLanguage(language.value_or(SystemLanguage()));
  if (!language) {
    ShowError(QCoreApplication::translate("Program", "The language can be ja (Japanese) or en (English): "
                                                     "--language ja or --language en"));
    return 2;
  }
  app.setWindowIcon(ProgramIcon());
  if (!LoadVisualStyle(styleName)) {
    ShowStyleNotFound(styleName);
  }
  const std::unique_ptr<TMainForm> mainForm = CreateMainForm();
  if (!mainForm) {
    return 1;
  }
  // An error here (port 50002 taken) is shown before the window appears.
  RunHandler([&] { mainForm->FormCreate(); });
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // Centre minus half size gives the top left corner: on a 1920 x 1040 area at 0,0 a 600 x 400
    // window goes to 660,320.
    mainForm->move(screen->availableGeometry().center() - mainForm->rect().center());
  }
  mainForm->show();
  return app.exec();
}

// The pointer is assigned inside the handler, so it stays null if the constructor throws;
// RunProgram takes null as a failed start.
std::unique_ptr<TMainForm> CreateMainForm() {
  std::unique_ptr<TMainForm> form;
  RunHandler([&form] { form = std::make_unique<TMainForm>(); });
  return form;
}

} // namespace tessaro::ui
