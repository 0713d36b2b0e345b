#pragma once

#include <QStringList>

namespace tessaro::cli {

// Runs one command line (the program's name first) to its end: what it prints
// goes to standard output, every error as a line on standard error. Gives the
// exit code.
int RunCli(const QStringList& arguments);

} // namespace tessaro::cli
