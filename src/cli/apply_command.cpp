// tessaro2-cli apply: a whole room from a plan, checked whole before any set
// request goes out.

#include "address_text.h"
#include "apply_rows.h"
#include "cli_session.h"
#include "command.h"
#include "csv.h"
#include "output.h"
#include "record_text.h"
#include "site_file.h"
#include "site_plan.h"
#include "site_search.h"
#include "stop_requests.h"
#include "text_encoding.h"

#include <optional>

namespace tessaro::cli {
namespace {

// What a row's set request would change, one line per field, as diff writes it.
std::string PlannedChanges(const std::string& mac, const DiscoveryPacket& now, const DiscoveryPacket& planned) {
  // The MAC goes into the prefix, so each line can be read alone when many rows change.
  return FieldChanges(mac + " would change ", NamedSettings(now), NamedSettings(planned));
}

void AddOptions(QCommandLineParser& parser) {
  AddSearchOptions(parser, false);
  AddIgnoreArpOption(parser);
  parser.addOption({"dry-run", "Search and check the plan (new addresses asked for on the segment too), print what "
                               "each row would change, send no set request."});
}

// A refused plan names this many rows at most, then how many more.
constexpr std::size_t RowsNamed = 20;

// The plan, refused whole with every row at fault and its line.
struct ReadPlan {
  std::string Name;
  std::vector<PlanRow> Rows;

  // Builds the failure but leaves the throw to the caller. The faults are taken by value because
  // the plan's name is written into each one that is named: 23 faults give 20 lines and then "3
  // more rows refused".
  CommandFailure Refuse(std::vector<ReadError> faults) const {
    std::string text;
    for (std::size_t i = 0; i < faults.size() && i < RowsNamed; ++i) {
      faults[i].File = Name;
      text += faults[i].Text() + "\n";
    }
    if (faults.size() > RowsNamed) {
      text += std::to_string(faults.size() - RowsNamed) + " more rows refused\n";
    }
    return CommandFailure(ExitBadInput, text + "the plan was refused; nothing was set");
  }
  // For a single fault; the list form above fills in the file name, so line and message are enough
  // here.
  CommandFailure Refuse(int line, const std::string& message) const { return Refuse({{line, message}}); }
};

// Throws a CommandFailure when the text is refused. The parser hands over the first fault in Error
// and the others in More, so both are joined before Refuse, or only one row would be named.
ReadPlan ReadPlanFile(const QString& path) {
  ReadPlan plan{path.toStdString(), {}};
  std::vector<std::string> ignored;
  const auto rows = ParsePlan(ReadOrRefuse(ReadSiteFile(plan.Name, true)), &ignored);
  if (rows.Error) {
    std::vector<ReadError> faults{*rows.Error};
    faults.insert(faults.end(), rows.More.begin(), rows.More.end());
    throw plan.Refuse(faults);
  }
  plan.Rows = rows.Value;
  // Reached only by a plan that parsed, so a refusal is not mixed with notes about columns. The
  // ignored ones are named because a setting under an unexpected caption would otherwise be
  // skipped in silence.
  if (!ignored.empty()) {
    std::string names;
    for (const std::string& column : ignored) {
      AppendListed(names, Quoted(column));
    }
    Note(plan.Name + ": not the plan's, so ignored: the column" + (ignored.size() > 1 ? "s " : " ") + names);
  }
  return plan;
}

// Every row whose new IP address a host that is no controller answers for,
// asked all at once: the plan is refused naming each, unless told to go on.
void RefuseHeldAddresses(const ReadPlan& plan, const SearchResult& search, const PlanCheck& check, bool goOn) {
  // One entry per plan row, nullopt where nothing would be sent, so that index i means the same
  // row in Rows, Changes, changes and holders. Dropping the empty entries would put the wrong line
  // number on a refusal.
  std::vector<std::optional<DiscoveryPacket>> changes;
  for (std::size_t i = 0; i < plan.Rows.size(); ++i) {
    const PlannedChange& change = check.Changes[i];
    // Record is tested first because Find's result is dereferenced untested, and a row without a
    // record may have no controller behind it. A controller that already holds the planned
    // settings gets no request, so its address is not asked for either.
    const bool sent = change.Record && !HoldsSentSettings(search.Find(plan.Rows[i].Mac)->Record, *change.Record);
    changes.push_back(sent ? change.Record : std::nullopt);
  }
  const std::vector<std::optional<std::string>> holders = HostsHoldingNewIps(search, changes);
  std::string refusals;
  for (std::size_t i = 0; i < holders.size(); ++i) {
    if (holders[i]) {
      // Borrows ReadError for its wording, so this reads like the faults found while parsing, with
      // the plan's name and the line.
      const std::string text = ReadError{plan.Rows[i].Line, "ip " + *holders[i], plan.Name}.Text();
      if (goOn) {
        Note("warning: " + text + "; sent anyway (--ignore-arp)");
      } else {
        AppendListed(refusals, text, "\n");
      }
    }
  }
  // Thrown only after the loop, so one run names every held address and not just the first.
  if (!refusals.empty()) {
    throw CommandFailure(ExitBadInput,
                         refusals + "\nthe plan was refused; nothing was set (--ignore-arp sends anyway)");
  }
}

// Everything that can refuse the plan runs before the first set request: reading, search, twin
// MACs, CheckPlan, then the ARP question. Keep a new check above the dry-run branch, so that a dry
// run refuses what a real run would. Refusals leave as a thrown CommandFailure; the return value
// is the exit code.
int Run(const QCommandLineParser& parser) {
  const ReadPlan plan = ReadPlanFile(Positionals(parser, 1, "give a plan file")[0]);
  const std::vector<PlanRow>& rows = plan.Rows;
  // Decided before the session exists, so an empty plan neither searches nor fails on the network.
  if (rows.empty()) {
    Note(plan.Name + ": the plan has no rows; nothing was sent");
    return ExitOk;
  }

  const SearchOptions options = SearchOptionsOf(parser);
  CliSession session;
  const SearchResult search = SearchSite(session, options);
  // The checks below compare the plan with the controllers found, so they need a complete list:
  // one left out could hold an address the plan gives away.
  RefuseUnlessAllKept(search);
  // CheckPlan is handed search.Found alone and so cannot see search.Conflicts; a MAC that two
  // devices answer for has to be caught here, as a request to it could not be tied to one
  // controller.
  for (const PlanRow& row : rows) {
    if (const auto twin = TwinMacRefusal(row.Mac, search.Conflicts, session)) {
      throw plan.Refuse(row.Line, *twin);
    }
  }
  const PlanCheck check = CheckPlan(rows, search.Found, RequestCycle::ThisPcAddresses());
  if (!check.Refusals.empty()) {
    std::vector<ReadError> refused;
    // refusal.Row is an index into rows, not a line of the file. Blank lines, comments and a
    // header make the two differ, so the line is looked up in the row.
    for (const PlanRefusal& refusal : check.Refusals) {
      refused.push_back({rows[refusal.Row].Line, RefusalText(refusal, FieldName(refusal.Field))});
    }
    throw plan.Refuse(refused);
  }
  // Needs the records CheckPlan worked out, so it comes after it; --ignore-arp turns its refusals
  // into warnings but lifts none of the checks above.
  RefuseHeldAddresses(plan, search, check, parser.isSet("ignore-arp"));
  if (parser.isSet("dry-run")) {
    std::vector<RowOutcome> outcomes;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const std::string mac = Utf8(FormatMac(rows[i].Mac));
      const RowOutcome prospect = Prospect(search, rows[i], check.Changes[i]);
      outcomes.push_back(prospect);
      // The WouldChange branch dereferences both Find's result and Record, so it relies on
      // Prospect giving that outcome only to a row that has a found controller and a planned
      // record.
      Print(prospect == RowOutcome::WouldChange
                ? PlannedChanges(mac, search.Find(rows[i].Mac)->Record, *check.Changes[i].Record)
                : mac + " " + NameOf(prospect) + "\n");
    }
    Note(RunSummary("apply --dry-run", outcomes, "; no set request was sent"));
    // ExitOf counts "would change" as a good end, so a dry run gives 0 unless some row ends
    // otherwise, such as "not found".
    return ExitOf(outcomes);
  }
  // Nothing names this object again: SendAll asks through the static StopRequests::Asked(). It
  // stays in scope until Run returns, so over the sending and the closing search.
  const StopRequests stopRequests;
  RowRun run(session, rows, check, search);
  // Holds the reason for stopping, or nullopt when the run went through its rows. After a stop no
  // new search is made, so rows without a reply stay in doubt in the summary.
  const std::optional<std::string> stopped = run.SendAll();
  if (stopped) {
    Note("apply stopped before " + run.StoppedAtText() + "; no further set request was sent: " + *stopped);
  } else {
    run.DecideByANewSearch(options);
  }
  // Comes after the new search because both the counts and HeldText read the outcomes which that
  // search may still change.
  Note(RunSummary("apply", run.Outcomes(), run.HeldText()));
  // A stop outranks the outcomes: even if every row sent was confirmed, the code is ExitStopped.
  return stopped ? ExitStopped : ExitOf(run.Outcomes());
}

} // namespace

// The help repeats limits and codes kept in the code, so change them together: "up to 20" is
// RowsNamed, and the list at the end gives the numbers behind ExitOk, ExitBadInput, ExitIncomplete
// and ExitStopped as Run returns them.
const Command ApplyCommand = {
    "apply",
    "set many controllers from a CSV plan",
    "PLAN.csv [--dry-run] [--ignore-arp] [--wait MS] [--rounds N]",
    "Searches once, checks the whole plan against the controllers found, then\n"
    "sets each controller of the plan in order and waits for its confirmation.\n"
    "\n"
    "Each row: mac,mode,ip,mask,gateway,pjlink with mode dhcp, static or empty;\n"
    "an empty cell keeps the controller's current value. A header row names the\n"
    "columns in any order and case, with or without spaces, \"-\", \"_\" and\n"
    "brackets, in full-width letters or not (mac required; the captions of a\n"
    "list that find saved, too), or by these other names:\n"
    "{plan aliases}"
    "A column whose name holds one of these words names a setting:\n"
    "{plan words}"
    "It is one of the names above, or the plan is refused, naming it and what\n"
    "it could mean (IP Adress, Subnet Mask 2, Address, or dhcp for the mode).\n"
    "Only columns that name no setting (Room, 部屋, Notes), something else of\n"
    "it (Projector name) or what is there now (Old IP, 現在のIPアドレス) are\n"
    "ignored, and named on standard error; a header that names no column to\n"
    "set is refused. A list that find saved is a plan too, its own columns setting each\n"
    "controller (a DHCP row's addresses, its lease then, must match what a\n"
    "controller on DHCP reports now); a column a plan would set from refuses it. Comma, semicolon or\n"
    "tab; quotes; CR LF, LF or CR; UTF-8 (a byte-order mark is skipped), UTF-16\n"
    "with a byte-order mark, or the PC's code page (Shift_JIS, cp1252). Blank\n"
    "lines, rows of empty cells and lines starting with \"#\" are skipped.\n"
    "\n"
    "The plan is refused whole (exit 2), before any set request is sent, naming\n"
    "every row at fault with its line (up to 20, then how many more), for a\n"
    "malformed row or header, an address text that is not an address, two rows\n"
    "for one MAC, a MAC that two devices answer for, a setting that would leave\n"
    "a controller unreachable or clash with another controller, an address other\n"
    "than its own given to a controller that ends on DHCP, two rows that end\n"
    "static with one IP address, a row that ends at the IP address of a found\n"
    "controller that the plan leaves alone, or rows that swap addresses among\n"
    "themselves (do that in two plans, through a free address). A plan larger\n"
    "than 64 MiB (more than a list of the {kept} controllers a search keeps), not text, or\n"
    "anything but a readable regular file, is refused before the search.\n"
    "Before anything is sent, every new static IP address is asked for at once\n"
    "on the segment that reaches its controller (ARP, at most 250 ms in all):\n"
    "each row whose address a host that is no controller found answers for is\n"
    "named, and the plan refused, unless --ignore-arp is given.\n"
    "\n"
    "A row whose new IP address another row's controller holds now is sent once\n"
    "that row is confirmed, and not at all when it is not. A row that changes\n"
    "nothing is not sent (already so). Prints one line per row: the MAC and ok,\n"
    "already so, not found, no reply, answered with other settings (the\n"
    "settings sent and those answered), not sent (the address still held), or\n"
    "send failed. Rows with no reply are decided at the end by one more search:\n"
    "changed, not changed, or not found after the change. Standard error ends\n"
    "with how many rows ended each way. --dry-run prints what each row would\n"
    "change and the same summary, and sends nothing.\n"
    "\n"
    "Ctrl+C (or Ctrl+Break; on Linux also a termination signal), a closed\n"
    "standard output or a set request that cannot be sent stops the run after\n"
    "the row in flight (exit 8); a second Ctrl+C ends it at once.",
    "  0  every row confirmed, seen changed by one more search, or already so\n"
    "     (--dry-run: every controller of the plan found), or an empty file\n"
    "  1  the network failed (UDP port 50002 in use, or a socket error), or\n"
    "     standard output could not be written\n"
    "  2  bad command line, or the plan was refused; nothing was sent\n"
    "  5  some rows did not end so (--dry-run: some controllers not found)\n"
    "  8  stopped before every row was sent\n"
    "  9  more than {kept} controllers answered; nothing was sent\n",
    AddOptions,
    Run,
};

} // namespace tessaro::cli
