/*
 * Declares the search options on a command's parser and reads them back as SearchOptions. The two
 * halves share the option names as plain strings, so a renamed option has to change in both. A
 * command without --expect gets Expect 0, which means no early end.
 */
#include "search_options.h"

#include "command.h"
#include "record_text.h"

namespace tessaro::cli {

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

// An absent option gives the fallback without a range check; a given one must be a whole number
// within low and high, both included. For --wait 50 the text converts, but 50 is below 100, so it
// is refused.
int NumberOption(const QCommandLineParser& parser, const QString& name, int low, int high, int fallback) {
  const auto text = OptionValue(parser, name);
  if (!text) {
    return fallback;
  }
  bool ok = false;
  // toInt clears ok for text that is no number and for one too large for int, so value counts only
  // when ok is set.
  const int value = QString::fromStdString(*text).toInt(&ok);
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
  // Commands such as set never declare --expect, and QCommandLineParser warns when asked about an
  // undeclared option; optionNames lists just those given. The fallback 0 lies below the range on
  // purpose: a user cannot type it.
  if (parser.optionNames().contains("expect")) {
    options.Expect = NumberOption(parser, "expect", 1, 100000, 0);
  }
  return options;
}

} // namespace tessaro::cli
