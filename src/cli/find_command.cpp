// tessaro2-cli find: the controllers that answer one search.

#include "cli_session.h"
#include "command_line.h"

namespace tessaro::cli {
namespace {

void AddOptions(QCommandLineParser& parser) {
  AddFormatOption(parser);
  AddAllInterfacesOption(parser);
}

int Run(const QCommandLineParser& parser) {
  Positionals(parser, 0, "");
  const OutputFormat format = FormatOption(parser);
  CliSession session(parser.isSet("all-interfaces"));
  const std::vector<DiscoveryPacket> found = session.Search();
  std::vector<NumberedRecord> records;
  records.reserve(found.size());
  for (std::size_t i = 0; i < found.size(); ++i) {
    records.push_back({static_cast<int>(i), found[i]});
  }
  Print(RenderRows(records, format));
  return ExitOk;
}

} // namespace

const Command FindCommand = {
    "find",
    "list the controllers that answer a search",
    "[--format table|csv|json] [--all-interfaces]",
    "Sends one search request, collects replies for one second and prints the\n"
    "controllers as the window's list shows them.",
    AddOptions,
    Run,
};

} // namespace tessaro::cli
