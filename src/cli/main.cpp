// tessaro2-cli: finds ZQ-DC810 controllers and sets their network parameters
// from a terminal or a script, with the window program's protocol code.

#include "cli_program.h"
#include "console_output.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
  const tessaro::cli::ConsoleOutput console;
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName("tessaro2-cli");
  return tessaro::cli::RunCli(QCoreApplication::arguments());
}
