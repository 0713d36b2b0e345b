// Tessaro2: finds ZQ-DC810 display controllers and sets their network
// parameters.

#include "program.h"
#include "visual_style.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv) {
  QStringList arguments;
  for (int i = 1; i < argc; ++i) {
    arguments << QString::fromLocal8Bit(argv[i]);
  }
  // Before the application, which needs a display.
  if (const auto text = tessaro::ui::TextAskedFor(arguments)) {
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
