// tessaro2-cli find: every controller that answers the searches, once each.

#include "cli_session.h"
#include "command_line.h"

namespace tessaro::cli {
namespace {

void AddOptions(QCommandLineParser& parser) {
  AddFormatOption(parser);
  AddSearchOptions(parser, true);
}

int Run(const QCommandLineParser& parser) {
  Positionals(parser, 0, "");
  const OutputFormat format = FormatOption(parser);
  const SearchOptions options = SearchOptionsOf(parser);
  CliSession session(parser.isSet("all-interfaces"));
  const std::vector<DiscoveryPacket> found = SearchSite(session, options);
  std::vector<NumberedRecord> records;
  records.reserve(found.size());
  for (std::size_t i = 0; i < found.size(); ++i) {
    records.push_back({static_cast<int>(i), found[i]});
  }
  Print(RenderRows(records, format));
  if (options.Expect > 0 && found.size() < static_cast<std::size_t>(options.Expect)) {
    throw CommandFailure(ExitNotFound, "expected " + std::to_string(options.Expect) + " controllers, found " +
                                           std::to_string(found.size()));
  }
  return ExitOk;
}

} // namespace

const Command FindCommand = {
    "find",
    "list the controllers that answer a search",
    "[--format table|csv|json] [--wait MS] [--rounds N] [--expect N] [--all-interfaces]",
    "Sends a search request, collects replies for the reply window (one second\n"
    "unless --wait says otherwise), repeats for --rounds searches, and prints\n"
    "every controller that answered as the window's list shows it: one row per\n"
    "MAC, with its latest reply, however many there are. A MAC that answered\n"
    "with two different records (two devices with one MAC) is listed once and\n"
    "named in a warning on standard error.",
    AddOptions,
    Run,
};

} // namespace tessaro::cli
