#include "console_output.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#endif

namespace tessaro::cli {

#ifdef _WIN32

ConsoleOutput::ConsoleOutput() {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  codePage_ = ::GetConsoleOutputCP(); // 0 without a console
  if (codePage_ != 0 && codePage_ != CP_UTF8) {
    ::SetConsoleOutputCP(CP_UTF8);
  }
}

ConsoleOutput::~ConsoleOutput() {
  if (codePage_ != 0 && codePage_ != CP_UTF8) {
    ::SetConsoleOutputCP(codePage_);
  }
}

#else

ConsoleOutput::ConsoleOutput() = default;
ConsoleOutput::~ConsoleOutput() = default;

#endif

} // namespace tessaro::cli
