// Tessaro2: finds ZQ-DC810 display controllers and sets their network
// parameters.

#include "program.h"
#include "visual_style.h"

#include <QApplication>

int main(int argc, char** argv) {
  // The windows are laid out in pixels and are not scaled with the screen.
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  QApplication app(argc, argv);
  return tessaro::ui::RunProgram(app, tessaro::ui::ProgramStyleName);
}
