#include "console_output.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#else
#include <csignal>
#endif

namespace tessaro::cli {

#ifdef _WIN32

namespace {

// The console's own code page, for the destructor and the handler below; 0
// when unchanged. One per process, as the console is.
UINT changedFromCodePage = 0;

// Ctrl+C, Ctrl+Break and closing the window end the process without running
// destructors: give the console its code page back first.
BOOL WINAPI RestoreCodePage(DWORD) {
  if (changedFromCodePage != 0) {
    ::SetConsoleOutputCP(changedFromCodePage);
  }
  return FALSE; // and let the default handling end the process
}

bool IsConsole(DWORD standardHandle) {
  DWORD mode = 0;
  return ::GetConsoleMode(::GetStdHandle(standardHandle), &mode) != 0;
}

void MakeBinary(std::FILE* stream) {
  if (const int descriptor = _fileno(stream); descriptor >= 0) {
    _setmode(descriptor, _O_BINARY);
  }
}

} // namespace

ConsoleOutput::ConsoleOutput() {
  MakeBinary(stdout);
  MakeBinary(stderr);
  // Only when the program writes to the console itself: output into a file or
  // a pipe is UTF-8 anyway, and the console is shared with other programs.
  if (!IsConsole(STD_OUTPUT_HANDLE) && !IsConsole(STD_ERROR_HANDLE)) {
    return;
  }
  const UINT codePage = ::GetConsoleOutputCP();
  if (codePage == 0 || codePage == CP_UTF8) {
    return;
  }
  changedFromCodePage = codePage;
  ::SetConsoleCtrlHandler(RestoreCodePage, TRUE);
  ::SetConsoleOutputCP(CP_UTF8);
}

ConsoleOutput::~ConsoleOutput() {
  if (changedFromCodePage != 0) {
    ::SetConsoleCtrlHandler(RestoreCodePage, FALSE);
    ::SetConsoleOutputCP(changedFromCodePage);
    changedFromCodePage = 0;
  }
}

#else

// A reader that went away (`| head -1`) makes a write fail instead of ending
// the program without a word: an apply then stops and says what it did.
ConsoleOutput::ConsoleOutput() { std::signal(SIGPIPE, SIG_IGN); }
ConsoleOutput::~ConsoleOutput() = default;

#endif

} // namespace tessaro::cli
