// tessaro2-cli apply: a whole room from a plan, checked whole before any set
// request goes out.

#include "address_text.h"
#include "cli_session.h"
#include "command.h"
#include "csv.h"
#include "network_failure_text.h"
#include "output.h"
#include "record_text.h"
#include "site_file.h"
#include "site_plan.h"
#include "site_search.h"
#include "stop_requests.h"
#include "text_encoding.h"

#include <algorithm>
#include <array>
#include <iostream>
#include <optional>
#include <utility>

namespace tessaro::cli {
namespace {

// What became of a row, in the order the summary counts them.
enum class RowOutcome {
  Confirmed,
  SeenChanged, // no confirming reply; one more search shows the change
  WouldChange, // a dry run's row that would be sent
  AlreadySo,   // nothing to change, nothing sent
  NotChanged,  // no confirming reply; one more search shows the old settings
  Gone,        // no confirming reply; one more search does not find it
  InDoubt,     // no confirming reply, and the run stopped before a new search
  OtherSettings,
  NotFound,
  NotSent,
};

constexpr std::array<std::pair<RowOutcome, const char*>, 10> OutcomeNames = {{
    {RowOutcome::Confirmed, "confirmed"},
    {RowOutcome::SeenChanged, "changed (seen in a new search)"},
    {RowOutcome::WouldChange, "would change"},
    {RowOutcome::AlreadySo, "already so"},
    {RowOutcome::NotChanged, "not changed (seen in a new search)"},
    {RowOutcome::Gone, "not found after the change"},
    {RowOutcome::InDoubt, "in doubt (sent, no confirming reply)"},
    {RowOutcome::OtherSettings, "answered with other settings"},
    {RowOutcome::NotFound, "not found"},
    {RowOutcome::NotSent, "not sent"},
}};

const char* NameOf(RowOutcome outcome) {
  return std::ranges::find(OutcomeNames, outcome, &std::pair<RowOutcome, const char*>::first)->second;
}

// What a row comes to before anything is sent, as the dry run and the run
// both tell it: its controller not found, already so, or to be changed.
RowOutcome Prospect(const SearchResult& search, const PlanRow& row, const PlannedChange& change) {
  if (!change.Record) {
    return RowOutcome::NotFound;
  }
  return HoldsSentSettings(search.Find(row.Mac)->Record, *change.Record) ? RowOutcome::AlreadySo
                                                                         : RowOutcome::WouldChange;
}

bool EndedOk(RowOutcome outcome) {
  return outcome == RowOutcome::Confirmed || outcome == RowOutcome::SeenChanged || outcome == RowOutcome::AlreadySo ||
         outcome == RowOutcome::WouldChange;
}

// The last line of every run: how many rows ended each way (none of those
// that no row ended), then what `more` adds.
std::string Summary(const char* run, const std::vector<RowOutcome>& outcomes, const std::string& more) {
  std::string text =
      std::string(run) + ": " + std::to_string(outcomes.size()) + (outcomes.size() == 1 ? " row: " : " rows: ");
  std::string counts;
  for (const auto& [outcome, name] : OutcomeNames) {
    if (const auto count = std::ranges::count(outcomes, outcome); count > 0) {
      AppendListed(counts, std::to_string(count) + " " + name);
    }
  }
  return text + counts + more;
}

// The exit code of a run whose rows ended so.
int ExitOf(const std::vector<RowOutcome>& outcomes) {
  return std::ranges::all_of(outcomes, EndedOk) ? ExitOk : ExitIncomplete;
}

// What a row's set request would change, one line per field, as diff writes it.
std::string PlannedChanges(const std::string& mac, const DiscoveryPacket& now, const DiscoveryPacket& planned) {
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
  CommandFailure Refuse(int line, const std::string& message) const { return Refuse({{line, message}}); }
};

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
  std::vector<std::optional<DiscoveryPacket>> changes;
  for (std::size_t i = 0; i < plan.Rows.size(); ++i) {
    const PlannedChange& change = check.Changes[i];
    const bool sent = change.Record && !HoldsSentSettings(search.Find(plan.Rows[i].Mac)->Record, *change.Record);
    changes.push_back(sent ? change.Record : std::nullopt);
  }
  const std::vector<std::optional<std::string>> holders = HostsHoldingNewIps(search, changes);
  std::string refusals;
  for (std::size_t i = 0; i < holders.size(); ++i) {
    if (holders[i]) {
      const std::string text = ReadError{plan.Rows[i].Line, "ip " + *holders[i], plan.Name}.Text();
      if (goOn) {
        Note("warning: " + text + "; sent anyway (--ignore-arp)");
      } else {
        AppendListed(refusals, text, "\n");
      }
    }
  }
  if (!refusals.empty()) {
    throw CommandFailure(ExitBadInput,
                         refusals + "\nthe plan was refused; nothing was set (--ignore-arp sends anyway)");
  }
}

// Runs the rows in an order where each is sent only after every row whose
// controller holds its new IP address was confirmed; a row whose holder was
// not is left unsent. Rows without a confirming reply are decided at the end
// by one more search, as set does.
class RowRun {
public:
  RowRun(CliSession& session, const std::vector<PlanRow>& rows, const PlanCheck& check, const SearchResult& search)
      : session_(session), rows_(rows), check_(check), search_(search), outcomes_(rows.size(), RowOutcome::NotSent),
        done_(rows.size(), false) {}

  // Returns why the run stopped early, if it did.
  std::optional<std::string> SendAll() {
    while (const auto next = NextRow()) {
      stoppedAt_ = *next;
      if (StopRequests::Asked()) {
        return "Ctrl+C or a termination signal";
      }
      if (auto failed = Send(*next)) {
        return failed; // that row's request did not go out
      }
      // After the last row it is only an output failure, as for every command.
      if (const auto after = NextRow(); !std::cout && after) {
        stoppedAt_ = *after;
        return "standard output could not be written";
      }
    }
    return std::nullopt;
  }

  void DecideByANewSearch(const SearchOptions& options) {
    if (std::ranges::count(outcomes_, RowOutcome::InDoubt) == 0) {
      return;
    }
    SearchResult again;
    try {
      again = session_.Search(options);
    } catch (const NetworkFailure& failure) {
      Note("no new search could be made, so the rows without a reply stay in doubt: " + NetworkFailureText(failure));
      return;
    }
    for (std::size_t i : order_) {
      if (outcomes_[i] != RowOutcome::InDoubt) {
        continue;
      }
      const std::string mac = Utf8(FormatMac(rows_[i].Mac));
      switch (SeenInSearch(again, *check_.Changes[i].Record)) {
      case SeenAfter::Changed:
        outcomes_[i] = RowOutcome::SeenChanged;
        Print(mac + " changed (seen in a new search)\n");
        break;
      case SeenAfter::NotChanged:
        outcomes_[i] = RowOutcome::NotChanged;
        Print(mac + " not changed (seen in a new search)\n");
        break;
      case SeenAfter::NotFound:
        outcomes_[i] = RowOutcome::Gone;
        Print(mac + " not found after the change (it may have moved)\n");
        break;
      }
    }
  }

  // The outcome of every row, NotSent for those a stop left out.
  const std::vector<RowOutcome>& Outcomes() const { return outcomes_; }

  // The end of the summary: the addresses a row was not sent to, still held
  // or, as the new search showed, free now.
  std::string HeldText() const {
    std::string still;
    std::string free;
    for (const auto& [holder, text] : held_) {
      std::string& list = outcomes_[holder] == RowOutcome::SeenChanged ? free : still;
      AppendListed(list, text);
    }
    return (still.empty() ? "" : "; still held: " + still) +
           (free.empty() ? "" : "; free now, as the new search shows (apply the plan again): " + free);
  }

  // After a stop: the row whose set request did not go out.
  std::string StoppedAtText() const {
    return "line " + std::to_string(rows_[stoppedAt_].Line) + " (" + Utf8(FormatMac(rows_[stoppedAt_].Mac)) + ")";
  }

private:
  // The earliest row not yet done whose holders are all done; none when every
  // row is. A checked plan has no ring, so while a row is left, one is ready.
  std::optional<std::size_t> NextRow() const {
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      if (!done_[i] && std::ranges::all_of(check_.HeldBy[i], [this](std::size_t j) { return done_[j]; })) {
        return i;
      }
    }
    return std::nullopt;
  }

  std::optional<std::string> Send(std::size_t i) {
    done_[i] = true;
    order_.push_back(i);
    if (const RowOutcome prospect = Prospect(search_, rows_[i], check_.Changes[i]);
        prospect != RowOutcome::WouldChange) {
      return Done(i, prospect, NameOf(prospect));
    }
    const std::optional<DiscoveryPacket>& planned = check_.Changes[i].Record;
    for (const std::size_t holder : check_.HeldBy[i]) {
      if (outcomes_[holder] != RowOutcome::Confirmed) {
        const std::string address = Utf8(FormatIpv4(ReadNetworkSettings(*planned).Ip)) + " by " +
                                    Utf8(FormatMac(rows_[holder].Mac)) + " (line " +
                                    std::to_string(rows_[holder].Line) + ")";
        held_.emplace_back(holder, address);
        return Done(i, RowOutcome::NotSent, "not sent: " + address + " did not confirm its move");
      }
    }
    SetOutcome outcome;
    try {
      outcome = session_.SetAndConfirm(*planned, search_.Find(rows_[i].Mac)->HeardThrough);
    } catch (const NetworkFailure& failure) {
      Done(i, RowOutcome::NotSent, "send failed");
      return "a set request could not be sent: " + NetworkFailureText(failure);
    }
    switch (outcome.Result) {
    case SetResult::Confirmed:
      return Done(i, RowOutcome::Confirmed, "ok");
    case SetResult::OtherSettings:
      return Done(i, RowOutcome::OtherSettings,
                  "answered with other settings: sent " + SettingsSummary(*planned) + ", answered " +
                      SettingsSummary(outcome.Reply));
    case SetResult::NoReply:
      break;
    }
    return Done(i, RowOutcome::InDoubt, "no reply");
  }

  std::optional<std::string> Done(std::size_t i, RowOutcome outcome, const std::string& text) {
    outcomes_[i] = outcome;
    Print(Utf8(FormatMac(rows_[i].Mac)) + " " + text + "\n");
    return std::nullopt;
  }

  CliSession& session_;
  const std::vector<PlanRow>& rows_;
  const PlanCheck& check_;
  const SearchResult& search_;
  std::vector<RowOutcome> outcomes_; // NotSent (the last) until the row is handled
  std::vector<bool> done_;
  std::vector<std::size_t> order_;
  std::vector<std::pair<std::size_t, std::string>> held_; // the holder's row, the address and its holder
  std::size_t stoppedAt_ = 0;
};

int Run(const QCommandLineParser& parser) {
  const ReadPlan plan = ReadPlanFile(Positionals(parser, 1, "give a plan file")[0]);
  const std::vector<PlanRow>& rows = plan.Rows;
  if (rows.empty()) {
    Note(plan.Name + ": the plan has no rows; nothing was sent");
    return ExitOk;
  }

  const SearchOptions options = SearchOptionsOf(parser);
  CliSession session;
  const SearchResult search = SearchSite(session, options);
  RefuseUnlessAllKept(search);
  for (const PlanRow& row : rows) {
    if (const auto twin = TwinMacRefusal(row.Mac, search.Conflicts)) {
      throw plan.Refuse(row.Line, *twin);
    }
  }
  const PlanCheck check = CheckPlan(rows, search.Found, RequestCycle::ThisPcAddresses());
  if (!check.Refusals.empty()) {
    std::vector<ReadError> refused;
    for (const PlanRefusal& refusal : check.Refusals) {
      refused.push_back({rows[refusal.Row].Line, RefusalText(refusal, FieldName(refusal.Field))});
    }
    throw plan.Refuse(refused);
  }
  RefuseHeldAddresses(plan, search, check, parser.isSet("ignore-arp"));
  if (parser.isSet("dry-run")) {
    std::vector<RowOutcome> outcomes;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const std::string mac = Utf8(FormatMac(rows[i].Mac));
      const RowOutcome prospect = Prospect(search, rows[i], check.Changes[i]);
      outcomes.push_back(prospect);
      Print(prospect == RowOutcome::WouldChange
                ? PlannedChanges(mac, search.Find(rows[i].Mac)->Record, *check.Changes[i].Record)
                : mac + " " + NameOf(prospect) + "\n");
    }
    Note(Summary("apply --dry-run", outcomes, "; no set request was sent"));
    return ExitOf(outcomes);
  }
  const StopRequests stopRequests;
  RowRun run(session, rows, check, search);
  const std::optional<std::string> stopped = run.SendAll();
  if (stopped) {
    Note("apply stopped before " + run.StoppedAtText() + "; no further set request was sent: " + *stopped);
  } else {
    run.DecideByANewSearch(options);
  }
  Note(Summary("apply", run.Outcomes(), run.HeldText()));
  return stopped ? ExitStopped : ExitOf(run.Outcomes());
}

} // namespace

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
    "brackets (mac required; the captions of a list that find saved, too), or by\n"
    "these other names:\n"
    "  ip       New IP, New IP Address, IP Address (new)\n"
    "  mask     Subnet, Netmask, New Mask, New Subnet Mask\n"
    "  gateway  GW, Default Gateway, New Gateway\n"
    "  pjlink   PJLink IP, Projector, Projector IP, Projector Address,\n"
    "           IP Address(VP), New PJLink\n"
    "Other columns are ignored and named on standard error (Old IP and\n"
    "Projector name too); a name that is a plan's column but for plain words,\n"
    "digits or a misspelling (IP Adress, Subnet Mask 2, or dhcp for the mode)\n"
    "is refused with what it may mean, and so is a header that names no column\n"
    "to set. A list that find saved is a plan too, its own columns setting each\n"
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
    "themselves (do that in two plans, through a free address). A plan larger than 1 MiB, not text, or\n"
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
