/*
 * Turns the parsed command line into checked values and writes the command's two streams. Commands
 * register options through the Add functions before parsing; FormatOption, SearchOptionsOf and
 * Positionals read them afterwards. Values that break a rule end in a CommandFailure with exit
 * code 2. Print writes results to standard output, Note writes messages to standard error.
 */
#include "command_line.h"

#include "address_text.h"
#include "device_row.h"
#include "network_settings.h"
#include "record_text.h"
#include "text_encoding.h"
#include "visible_text.h"

#include <algorithm>
#include <iostream>

namespace tessaro::cli {

void AddFormatOption(QCommandLineParser& parser) {
  parser.addOption({{"f", "format"}, "table (default), csv (RFC 4180, with a header row) or json.", "table|csv|json"});
}

OutputFormat FormatOption(const QCommandLineParser& parser) {
  const std::string text = OptionValue(parser, "format").value_or("table");
  const auto format = ParseOutputFormat(text);
  if (!format) {
    throw CommandFailure(ExitBadInput, "--format " + Quoted(text) + ": takes table, csv or json");
  }
  return *format;
}

void AddAllInterfacesOption(QCommandLineParser& parser) {
  // Every request goes out through each adapter anyway; kept so that older
  // scripts that pass it still run.
  parser.addOption({"all-interfaces", "Accepted and not needed: every request goes out through each network "
                                      "adapter."});
}

void AddSearchOptions(QCommandLineParser& parser, bool expect) {
  AddAllInterfacesOption(parser);
  parser.addOption({{"w", "wait"}, "How long each search waits for replies, 100 to 60000 ms (default 1000).", "MS"});
  parser.addOption({"rounds",
                    "How many searches, one after the other, 1 to 100 (default 1); a controller that "
                    "answers in any of them is listed once, with its latest reply.",
                    "N"});
  if (expect) {
    parser.addOption({"expect",
                      "Stop as soon as N distinct controllers answered; exit 3 when fewer did by the end "
                      "of the rounds.",
                      "N"});
  }
}

namespace {

// The fallback is returned without a range check, so callers must pass one that suits them.
int NumberOption(const QCommandLineParser& parser, const QString& name, int low, int high, int fallback) {
  const auto text = OptionValue(parser, name);
  if (!text) {
    return fallback;
  }
  bool ok = false;
  const int value = QString::fromStdString(*text).toInt(&ok);
  // Text that is no whole number, or too large for an int, clears ok. Both bounds are allowed:
  // --rounds 100 passes, --rounds 0 is refused.
  if (!ok || value < low || value > high) {
    throw CommandFailure(ExitBadInput, "--" + name.toStdString() + " " + Quoted(*text) + ": takes a number from " +
                                           std::to_string(low) + " to " + std::to_string(high));
  }
  return value;
}

} // namespace

SearchOptions SearchOptionsOf(const QCommandLineParser& parser) {
  SearchOptions options;
  options.WaitMs = NumberOption(parser, "wait", 100, 60000, ReplyWindowMs);
  options.Rounds = NumberOption(parser, "rounds", 1, 100, 1);
  // optionNames lists what the user gave, so commands that never registered --expect are not asked
  // for it. Left out, Expect keeps its default.
  if (parser.optionNames().contains("expect")) {
    options.Expect = NumberOption(parser, "expect", 1, 100000, 0);
  }
  return options;
}

std::optional<std::string> OptionValue(const QCommandLineParser& parser, const QString& name) {
  const QStringList values = parser.values(name);
  if (values.size() > 1) {
    throw CommandFailure(ExitBadInput, "--" + name.toStdString() + " is given more than once");
  }
  return values.isEmpty() ? std::nullopt : std::optional(values.front().toStdString());
}

QStringList Positionals(const QCommandLineParser& parser, qsizetype count, const char* missing) {
  QStringList given = parser.positionalArguments();
  // A caller gets exactly count arguments back and may index them without checking.
  if (given.size() > count) {
    throw CommandFailure(ExitBadInput, "unexpected argument " + Quoted(given[count].toStdString()));
  }
  if (given.size() < count) {
    throw CommandFailure(ExitBadInput, std::string(missing) + " (see --help)");
  }
  return given;
}

// A failed write is not reported here; RunCli looks at the stream's state once the command has
// ended.
void Print(const std::string& text) { std::cout << text << std::flush; }

void Note(const std::string& message) {
  // Messages echo plan cells and controllers' texts: nothing in them may drive
  // the terminal, and a megabyte cell is not worth a screenful.
  constexpr std::size_t MaxLine = 500;
  std::size_t start = 0;
  // The <= lets an empty message still print one prefixed line. For "ab\ncd" start goes 0, 3, 6
  // and the loop ends.
  while (start <= message.size()) {
    const std::size_t end = std::min(message.find('\n', start), message.size());
    std::string line = VisibleText(std::string_view(message).substr(start, end - start));
    if (line.size() > MaxLine) {
      std::size_t cut = MaxLine;
      // In UTF-8 the bytes 10xxxxxx continue a character. If one fills bytes 499 to 501, cut steps
      // back from 500 to 499 and the whole character is dropped; a 600-byte line then ends in "...
      // (101 more bytes)".
      while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) {
        --cut; // not inside a character
      }
      // Must come before resize, which loses the old length.
      const std::string more = "... (" + std::to_string(line.size() - cut) + " more bytes)";
      line.resize(cut);
      line += more;
    }
    std::cerr << "tessaro2-cli: " << line << "\n";
    start = end + 1;
  }
}

} // namespace tessaro::cli
