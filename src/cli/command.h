#pragma once

// The frame of a tessaro2-cli command: exit codes, how a command is
// described to the parser, its common options, and how a refusal ends it.

#include "read_result.h"
#include "row_output.h"

#include <QCommandLineParser>

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace tessaro::cli {

enum ExitCode {
  ExitOk = 0,
  ExitFailed = 1,          // the network or standard output failed
  ExitBadInput = 2,        // refused before anything was sent
  ExitNotFound = 3,        // the controller did not answer the search
  ExitNoReply = 4,         // no confirmation within the reply window
  ExitIncomplete = 5,      // apply: some rows did not end ok
  ExitOtherSettings = 6,   // set: the controller answered with other settings
  ExitFindings = 6,        // check: something to report
  ExitDifferent = 1,       // diff: the lists differ
  ExitGone = 7,            // set: no reply, and not found by a new search
  ExitStopped = 8,         // apply: stopped before every row was sent
  ExitNotAllKept = 9,      // find, check: more controllers answered than a search keeps
  ExitMayHaveChanged = 10, // set: the request went out, then the network failed
};

// Ends the command: the exit code, and the line for standard error.
class CommandFailure : public std::runtime_error {
public:
  CommandFailure(int code, const std::string& message) : std::runtime_error(message), Code(code), Message(message) {}
  int Code;
  std::string Message; // whole, where what() would end at a zero byte
};

struct Command {
  const char* Name;
  const char* Summary;   // one line in the list of commands
  const char* Usage;     // what follows "tessaro2-cli NAME"
  const char* Details;   // the help text between usage and options
  const char* ExitCodes; // "  N  meaning" lines: this command's own
  void (*AddOptions)(QCommandLineParser& parser);
  int (*Run)(const QCommandLineParser& parser);
};

extern const Command FindCommand;
extern const Command SetCommand;
extern const Command ApplyCommand;
extern const Command CheckCommand;
extern const Command DiffCommand;

// Options more than one command takes.
void AddFormatOption(QCommandLineParser& parser);
OutputFormat FormatOption(const QCommandLineParser& parser);
// --ignore-arp: a new IP address that another host answers for is sent anyway.
void AddIgnoreArpOption(QCommandLineParser& parser);

// The value of an option, once at most (refused when given twice).
std::optional<std::string> OptionValue(const QCommandLineParser& parser, const QString& name);

// The positional arguments, refused when there are not exactly `count`;
// `missing` says what to give when there are fewer.
QStringList Positionals(const QCommandLineParser& parser, qsizetype count, const char* missing);

// What a reader read; what it refused ends the command (exit 2), naming
// `file` where the reader did not.
template <class T> T ReadOrRefuse(ReadResult<T> read, const std::string& file = {}) {
  if (read.Error) {
    if (read.Error->File.empty()) {
      read.Error->File = file;
    }
    throw CommandFailure(ExitBadInput, read.Error->Text());
  }
  return std::move(read.Value);
}

} // namespace tessaro::cli
