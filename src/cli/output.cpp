#include "output.h"

#include "visible_text.h"

#ifdef _WIN32
#include <windows.h>
#endif

#include <algorithm>
#include <cerrno>
#include <iostream>

namespace tessaro::cli {

namespace {

// A write failed because the reader closed the pipe (`find | head`).
bool readerGone = false;

// Why the last write failed was that the pipe has no reader: EPIPE, which
// Windows' runtime may leave as the system's own error.
bool PipeClosed() {
#ifdef _WIN32
  const DWORD error = ::GetLastError();
  return errno == EPIPE || error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE;
#else
  return errno == EPIPE;
#endif
}

} // namespace

void Print(const std::string& text) {
  errno = 0;
  std::cout << text << std::flush;
  if (!std::cout && PipeClosed()) {
    readerGone = true;
  }
}

bool ReaderClosedOutput() { return readerGone; }

void Note(const std::string& message) {
  // Messages echo plan cells and controllers' texts: nothing in them may drive
  // the terminal, and a megabyte cell is not worth a screenful.
  constexpr std::size_t MaxLine = 500;
  std::size_t start = 0;
  while (start <= message.size()) {
    const std::size_t end = std::min(message.find('\n', start), message.size());
    std::string line = VisibleText(std::string_view(message).substr(start, end - start));
    if (line.size() > MaxLine) {
      std::size_t cut = MaxLine;
      while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) {
        --cut; // not inside a character
      }
      const std::string more = "... (" + std::to_string(line.size() - cut) + " more bytes)";
      line.resize(cut);
      line += more;
    }
    std::cerr << "tessaro2-cli: " << line << "\n";
    start = end + 1;
  }
}

} // namespace tessaro::cli
