// Tessaro2: finds ZQ-DC810 display controllers and sets their network
// parameters.

#include "program.h"
#include "visual_style.h"

#include <QApplication>

#include <cstdio>

#ifdef _WIN32
#include <windows.h>
#endif

int main(int argc, char** argv) {
  QStringList arguments;
  for (int i = 1; i < argc; ++i) {
    arguments << QString::fromLocal8Bit(argv[i]);
  }
  // Before the application, which needs a display.
  if (const auto text = tessaro::ui::TextAskedFor(arguments)) {
#ifdef _WIN32
    // A windowed program has no console of its own: it writes into the one
    // it was started from.
    if (AttachConsole(ATTACH_PARENT_PROCESS) && std::freopen("CONOUT$", "w", stdout) == nullptr) {
      return 1;
    }
#endif
    std::fputs(text->toLocal8Bit().constData(), stdout);
    return 0;
  }
  tessaro::ui::PrepareApplication();
  // Qt sees the program's name only, so none of its own options (-style,
  // -stylesheet, -reverse, ...) applies; the program's own is --language.
  char name[] = "Tessaro2";
  char* qtArguments[] = {argc > 0 ? argv[0] : name, nullptr};
  int qtArgumentCount = 1;
  QApplication app(qtArgumentCount, qtArguments);
  return tessaro::ui::RunProgram(app, tessaro::ui::ProgramStyleName, arguments);
}
