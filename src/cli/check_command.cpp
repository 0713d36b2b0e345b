// tessaro2-cli check: what a whole site's settings get wrong, from a search
// or from a list that find saved.

#include "cli_session.h"
#include "command.h"
#include "csv.h"
#include "output.h"
#include "record_text.h"
#include "row_output.h"
#include "saved_list.h"
#include "site_check.h"
#include "site_file.h"
#include "site_search.h"
#include "visible_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace tessaro::cli {
namespace {

// The MACs a finding names, and how many more it involves.
std::string Joined(const Finding& finding) {
  // MoreMacs set to 3 ends the text with " and 3 more"; at zero the list stands alone.
  std::string text;
  for (const std::string& mac : finding.Macs) {
    AppendListed(text, mac, " ");
  }
  return finding.MoreMacs == 0 ? text : text + " and " + std::to_string(finding.MoreMacs) + " more";
}

// JSON returns early; CSV and table share the loop below. With no findings, JSON holds an empty
// array, CSV its header row alone, and the table is an empty text.
std::string Render(const std::vector<Finding>& findings, OutputFormat format) {
  if (format == OutputFormat::Json) {
    QJsonArray array;
    for (const Finding& finding : findings) {
      QJsonArray macs;
      for (const std::string& mac : finding.Macs) {
        macs.append(QString::fromStdString(mac));
      }
      // Only JSON carries the information flag and keeps the count of further MACs as a number;
      // the other two formats fold that count into the text from Joined.
      array.append(QJsonObject{{"finding", QString::fromStdString(finding.Kind)},
                               {"macs", macs},
                               {"more", static_cast<qint64>(finding.MoreMacs)},
                               {"detail", QString::fromStdString(finding.Detail)},
                               {"information", finding.Information}});
    }
    return JsonText(QJsonDocument(array));
  }
  std::string out = format == OutputFormat::Csv ? "finding,macs,detail\r\n" : "";
  std::size_t width = 0;
  // The longest kind must be known before the first table row is written. It also keeps the
  // unsigned subtraction below from wrapping, since no kind is longer than width.
  for (const Finding& finding : findings) {
    width = std::max(width, finding.Kind.size());
  }
  for (const Finding& finding : findings) {
    if (format == OutputFormat::Csv) {
      // VisibleText runs before CsvCell, so the quoting fits the text that is really written.
      out +=
          CsvCell(finding.Kind) + "," + CsvCell(Joined(finding)) + "," + CsvCell(VisibleText(finding.Detail)) + "\r\n";
    } else {
      // With same-projector (14 characters) as the longest kind, same-ip (7) gets 14 - 7 + 2 = 9
      // spaces and same-projector gets 2, so the MACs start in one column.
      out += finding.Kind + std::string(width - finding.Kind.size() + 2, ' ') + Joined(finding) + "  " +
             VisibleText(finding.Detail) + "\n";
    }
  }
  return out;
}

// The controllers of a list that find saved. Its Adapter column says where
// each was heard, so that controllers of two rooms are not held against each
// other, as in a search: each adapter named gets an index of its own, and its
// text in `adapterTexts`.
std::vector<FoundController> SavedSite(const std::string& path, std::map<unsigned, std::string>& adapterTexts) {
  std::vector<FoundController> found;
  std::map<std::string, unsigned> indexes;
  // Either reader's refusal ends the command with exit 2; the outer call adds the path where the
  // parser named no file. ReadOrRefuse returns by value, so the list lives as long as the loop.
  for (const SavedController& saved : ReadOrRefuse(ParseSavedList(ReadOrRefuse(ReadSiteFile(path))), path)) {
    FoundController& controller = found.emplace_back(FoundController{saved.Record, {}});
    for (const std::string& adapter : saved.Adapters) {
      // The size is taken before the insertion, so the first name gets 1 and the next new one 2. A
      // name seen before keeps its entry, and its old index is used again. These numbers only tell
      // the list's adapters apart; they are not interface indexes of this computer.
      const auto [it, added] = indexes.emplace(adapter, static_cast<unsigned>(indexes.size() + 1));
      controller.AddHeardThrough(it->second);
      adapterTexts[it->second] = adapter;
    }
  }
  return found;
}

void AddOptions(QCommandLineParser& parser) {
  AddFormatOption(parser);
  // False leaves out --expect: a check has no use for stopping at a number of controllers.
  AddSearchOptions(parser, false);
  parser.addOption({"from", "Check a list that find saved (its CSV or JSON) instead of searching.", "FILE"});
}

// Both sources fill the same found and adapterTexts, so everything from CheckSite on is shared.
// Options are read first, so that a bad value is refused before a port is opened.
int Run(const QCommandLineParser& parser) {
  Positionals(parser, 0, "");
  const OutputFormat format = FormatOption(parser);
  const SearchOptions options = SearchOptionsOf(parser);
  std::vector<FoundController> found;
  std::vector<Finding> findings;
  bool notAllKept = false;
  std::map<unsigned, std::string> adapterTexts;
  if (const auto from = OptionValue(parser, "from")) {
    // A saved list is not searched: a search option would be ignored.
    for (const char* option : {"wait", "rounds", "all-interfaces"}) {
      // These names must follow AddSearchOptions: one added there but not here would be ignored
      // without a word when --from is given. The short -w counts as wait.
      if (parser.isSet(option)) {
        throw CommandFailure(ExitBadInput, std::string("--") + option +
                                               " is for a search, not for --from (see tessaro2-cli check --help)");
      }
    }
    found = SavedSite(*from, adapterTexts);
  } else {
    // Here two devices with one MAC are a finding, not a warning.
    CliSession session;
    // The session exists only in this branch, so checking a saved list does not need the UDP port.
    SearchResult search = session.Search(options);
    NoteRepliesNotKept(search);
    // Kept for the exit code: the checks below see only the controllers that were kept.
    notAllKept = search.RepliesNotKept > 0;
    for (const MacConflict& conflict : search.Conflicts) {
      findings.push_back({"same-mac", {MacText(conflict.First.Record)}, ConflictText(conflict, session, false)});
    }
    // Moved only after the conflicts are read. From here on search.Find must not be used, as its
    // places would point into an emptied list.
    found = std::move(search.Found);
    for (const FoundController& controller : found) {
      for (const unsigned index : controller.HeardThrough) {
        // An index the session does not know gets no text. The text is stored as a string because
        // the session, and the adapter it points to, end with this branch.
        if (const Adapter* adapter = session.KnownAdapter(index)) {
          adapterTexts[index] = AdapterText(*adapter);
        }
      }
    }
  }
  const std::vector<Finding> site = CheckSite(found, adapterTexts);
  // Findings of the search itself come first, then those CheckSite made, in its order.
  findings.insert(findings.end(), site.begin(), site.end());
  Print(Render(findings, format));
  // Goes to standard error, so redirected output holds the findings alone.
  Note("checked " + std::to_string(found.size()) + (found.size() == 1 ? " controller" : " controllers"));
  // An empty list passes, as does one with only dhcp information. One real finding gives 6 even
  // when replies were not kept; 9 is left for a run with nothing else to report.
  if (!std::ranges::all_of(findings, [](const Finding& finding) { return finding.Information; })) {
    return ExitFindings;
  }
  return notAllKept ? ExitNotAllKept : ExitOk;
}

} // namespace

// The values are matched to Command's fields by position, so their order must follow the struct.
// CommandHelp replaces {kept} with MaxControllersKept when it prints the help.
const Command CheckCommand = {
    "check",
    "report settings that clash across a site, one line each",
    "[--format table|csv|json] [--from LIST | [--wait MS] [--rounds N]]",
    "Searches (as find does) or reads a list that find saved (--from, CSV or\n"
    "JSON), and prints one line per finding with the MACs involved:\n"
    "  same-ip               two or more controllers with one IP address\n"
    "  ip-is-projector       a controller's IP address is another's PJLink address\n"
    "  same-projector        two or more controllers drive one projector (a\n"
    "                        projector switcher; information only)\n"
    "  gateway               a gateway outside its controller's subnet\n"
    "  mask                  a subnet mask that is not contiguous\n"
    "  network-or-broadcast  a static IP address that is its subnet's network or\n"
    "                        broadcast address\n"
    "  dhcp                  a controller on DHCP (information only)\n"
    "  same-mac              two different records answered for one MAC (a\n"
    "                        search only, not --from)\n"
    "Standard error ends with how many controllers were checked.",
    "  0  nothing but information to report\n"
    "  1  the network failed (UDP port 50002 in use, or a socket error), or\n"
    "     standard output could not be written\n"
    "  2  bad command line, or a list that cannot be read\n"
    "  6  a finding other than information\n"
    "  9  no other finding, but more than {kept} controllers answered: the rest\n"
    "     were not kept, nor checked\n",
    AddOptions,
    Run,
};

} // namespace tessaro::cli
