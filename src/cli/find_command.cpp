// tessaro2-cli find: every controller that answers the searches, once each.

#include "cli_session.h"
#include "command.h"
#include "output.h"
#include "site_search.h"
#include "visible_text.h"

#include <algorithm>

namespace tessaro::cli {
namespace {

// With nothing found, the first thing to check is whether the search reached
// the controllers' cable at all.
void NoteAdaptersAsked(const std::vector<std::string>& adapters) {
  // An empty list gets its own message, as the other one would end in a colon with nothing after
  // it.
  if (adapters.empty()) {
    Note("no controller answered; no network adapter with an IPv4 address is up, so the search went only where "
         "the routing table sends it");
    return;
  }
  std::string message = "no controller answered; the search went out through:";
  for (const std::string& adapter : adapters) {
    // Escaped one by one before joining: Note splits the message at line feeds, and those should
    // be the ones put in here, one line per adapter.
    message += "\n  " + VisibleText(adapter);
  }
  Note(message);
}

void AddOptions(QCommandLineParser& parser) {
  AddFormatOption(parser);
  AddSearchOptions(parser, true);
}

int Run(const QCommandLineParser& parser) {
  // Called for its check alone: find takes no positional arguments. This and both option readers
  // come before the session, so a bad command line is refused before any search.
  Positionals(parser, 0, "");
  const OutputFormat format = FormatOption(parser);
  const SearchOptions options = SearchOptionsOf(parser);
  CliSession session;
  const SearchResult search = SearchSite(session, options);
  const std::vector<FoundController>& found = search.Found;
  std::vector<NumberedRecord> records;
  records.reserve(found.size());
  for (std::size_t i = 0; i < found.size(); ++i) {
    // In the system's order of adapters, not the order the copies came in.
    std::vector<unsigned> heard = found[i].HeardThrough;
    // Sorts a copy; the search result keeps the order in which the replies arrived.
    std::ranges::sort(heard);
    std::vector<std::string> adapters;
    for (const unsigned index : heard) {
      // An index the session has no adapter for is passed over; the controller itself is still
      // listed.
      if (const Adapter* adapter = session.KnownAdapter(index)) {
        adapters.push_back(AdapterText(*adapter));
      }
    }
    records.push_back({static_cast<int>(i), found[i].Record, std::move(adapters)});
  }
  // Printed before the checks below, so that a run that ends in a failure code still delivers the
  // rows it has. With --expect 5 and three found, the three rows go out and the exit code is
  // ExitNotFound.
  Print(RenderRows(records, format));
  if (found.empty()) {
    NoteAdaptersAsked(session.AdaptersAsked());
  }
  // Expect is 0 when the option was not given, which turns the check off. It comes before the one
  // for replies not kept, so a shortfall decides the exit code when both apply.
  if (options.Expect > 0 && found.size() < static_cast<std::size_t>(options.Expect)) {
    throw CommandFailure(ExitNotFound, "expected " + std::to_string(options.Expect) + " controllers, found " +
                                           std::to_string(found.size()));
  }
  return search.RepliesNotKept > 0 ? ExitNotAllKept : ExitOk;
}

} // namespace

const Command FindCommand = {
    "find",
    "list the controllers that answer a search",
    "[--format table|csv|json] [--wait MS] [--rounds N] [--expect N]",
    "Sends a search request, collects replies for the reply window (one second\n"
    "unless --wait says otherwise), repeats for --rounds searches, and prints\n"
    "every controller that answered as the window's list shows it: one row per\n"
    "MAC, with its latest reply, however many there are. A MAC that answered\n"
    "with two different records (two devices with one MAC) is listed once and\n"
    "named in a warning on standard error. Each request goes out through every\n"
    "network adapter that is up and has an IPv4 address; when none answered,\n"
    "standard error lists those adapters. A search keeps {kept} controllers;\n"
    "replies from further MACs are counted on standard error (exit 9).",
    "  0  done\n"
    "  1  the network failed (UDP port 50002 in use, or a socket error), or\n"
    "     standard output could not be written\n"
    "  2  bad command line\n"
    "  3  (--expect) fewer controllers answered than expected\n"
    "  9  more than {kept} controllers answered: the rest were not kept\n",
    AddOptions,
    Run,
};

} // namespace tessaro::cli
