#pragma once

// Standard output and error carry the same bytes on Windows as on Linux:
// UTF-8, CSV rows ending in CR LF and every other line in LF. Windows' text
// mode would turn each LF into CR LF (a CSV row into CR CR LF), and a console
// would show UTF-8 in its own code page (Japanese warnings as mojibake).

namespace tessaro::cli {

// For the lifetime of main: on Windows, binary standard streams and, when
// the output goes to a console, that console showing UTF-8, its code page
// given back at the end or on Ctrl+C; on Linux, a closed pipe as a write
// error.
class ConsoleOutput {
public:
  ConsoleOutput();
  ~ConsoleOutput(); // NOLINT(performance-trivially-destructible): not trivial on Windows
  ConsoleOutput(const ConsoleOutput&) = delete;
  ConsoleOutput& operator=(const ConsoleOutput&) = delete;
};

} // namespace tessaro::cli
