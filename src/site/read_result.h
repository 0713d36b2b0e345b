#pragma once

// What a reader of a plan or a saved list gives: what it read, or why it
// refused it. Bad input is never thrown.

#include <optional>
#include <string>

namespace tessaro {

// Where a file is refused, and why.
struct ReadError {
  int Line = 0; // from 1; 0 for the file as a whole
  std::string Message;
  std::string File = {}; // named by whoever read the file

  // "FILE:LINE: MESSAGE", leaving out what is not known.
  std::string Text() const {
    std::string where = File;
    if (Line > 0) {
      where += (where.empty() ? "" : ":") + std::to_string(Line);
    }
    return where.empty() ? Message : where + ": " + Message;
  }
};

template <class T> struct ReadResult {
  T Value{}; // empty when refused
  std::optional<ReadError> Error;
};

} // namespace tessaro
