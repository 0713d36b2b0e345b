#pragma once

// What a reader of a plan or a saved list gives: what it read, or why it
// refused it. Bad input is never thrown.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tessaro {

// Where a file is refused, and why.
struct ReadError {
  int Line = 0; // from 1; 0 for the file as a whole
  std::string Message;
  std::string File = {}; // named by whoever read the file

  // "FILE:LINE: MESSAGE", leaving out what is not known (appended, as
  // AppendListed explains).
  std::string Text() const {
    std::string where = File;
    if (Line > 0) {
      if (!where.empty()) {
        where += ':';
      }
      where += std::to_string(Line);
    }
    if (where.empty()) {
      return Message;
    }
    where += ": ";
    where += Message;
    return where;
  }
};

template <class T> struct ReadResult {
  T Value{}; // empty when refused
  std::optional<ReadError> Error;
  std::vector<ReadError> More = {}; // where a reader names every row at fault: the others after Error

  // A row at fault, for a reader that reads on to name every one.
  void Fault(ReadError error) {
    if (!Error) {
      Error = std::move(error);
    } else {
      More.push_back(std::move(error));
    }
  }
};

} // namespace tessaro
