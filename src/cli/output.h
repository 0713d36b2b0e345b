#pragma once

// The command line's results on standard output and its messages on
// standard error.

#include <string>

namespace tessaro::cli {

// Writes to standard output; a failed write is noticed when the command ends.
void Print(const std::string& text);

// True once a write found standard output's reader gone: a pipe it closed,
// as `head` does once it has its lines.
bool ReaderClosedOutput();

// Writes each line of the message to standard error after "tessaro2-cli: ".
void Note(const std::string& message);

} // namespace tessaro::cli
