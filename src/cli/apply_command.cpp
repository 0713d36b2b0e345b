// tessaro2-cli apply: a whole room from a plan, checked whole before any set
// request goes out.

#include "address_text.h"
#include "cli_session.h"
#include "command_line.h"
#include "csv.h"
#include "record_text.h"
#include "site_plan.h"
#include "site_search.h"
#include "socket_errors.h"
#include "stop_requests.h"
#include "text_encoding.h"

#include <algorithm>
#include <iostream>
#include <optional>
#include <utility>

namespace tessaro::cli {
namespace {

enum class RowOutcome { Confirmed, InDoubt, OtherSettings, NotFound, NotSent };

struct RowResult {
  RowOutcome Outcome;
  std::string Text; // after the MAC on the row's line
};

RowResult SendRow(CliSession& session, const PlannedChange& change, std::span<const unsigned> throughAdapters) {
  if (!change.Record) {
    return {RowOutcome::NotFound, "not found"};
  }
  const SetOutcome outcome = session.SetAndConfirm(*change.Record, throughAdapters);
  switch (outcome.Result) {
  case SetResult::Confirmed:
    return {RowOutcome::Confirmed, "ok"};
  case SetResult::OtherSettings:
    return {RowOutcome::OtherSettings, "answered with other settings: sent " + SettingsSummary(*change.Record) +
                                           ", answered " + SettingsSummary(outcome.Reply)};
  case SetResult::NoReply:
    break;
  }
  return {RowOutcome::InDoubt, "no reply"};
}

// The last lines of every run that sent: what became of each row.
std::string Summary(const std::vector<RowOutcome>& outcomes) {
  const auto count = [&](RowOutcome outcome) { return std::to_string(std::ranges::count(outcomes, outcome)); };
  return "apply: " + std::to_string(outcomes.size()) + (outcomes.size() == 1 ? " row: " : " rows: ") +
         count(RowOutcome::Confirmed) + " confirmed, " + count(RowOutcome::InDoubt) +
         " in doubt (sent, no confirming reply), " + count(RowOutcome::OtherSettings) +
         " answered with other settings, " + count(RowOutcome::NotFound) + " not found, " + count(RowOutcome::NotSent) +
         " not sent";
}

// What a row's set request would change, one line per field, as diff writes it.
std::string PlannedChanges(const std::string& mac, const DiscoveryPacket& now, const DiscoveryPacket& planned) {
  const std::string lines = FieldChanges(mac + " would change ", NamedSettings(now), NamedSettings(planned));
  return lines.empty() ? mac + " would stay as it is\n" : lines;
}

void AddOptions(QCommandLineParser& parser) {
  AddSearchOptions(parser, false);
  parser.addOption({"dry-run", "Search and check the plan, print what each row would change, send nothing."});
}

int Run(const QCommandLineParser& parser) {
  const QString path = Positionals(parser, 1, "give a plan file")[0];
  const std::string name = path.toStdString();
  const auto refuse = [&name](int line, const std::string& message) {
    return CommandFailure(ExitBadInput, name + ":" + std::to_string(line) + ": " + message +
                                            "\nthe plan was refused; nothing was set");
  };
  std::optional<PlanError> error;
  std::vector<std::string> ignored;
  const std::vector<PlanRow> rows = ParsePlan(ReadInputFile(path, true), error, &ignored);
  if (error) {
    throw refuse(error->Line, error->Message);
  }
  if (!ignored.empty()) {
    std::string names;
    for (const std::string& column : ignored) {
      names += (names.empty() ? "" : ", ") + Quoted(column);
    }
    Note(name + ": not the plan's, so ignored: the column" + (ignored.size() > 1 ? "s " : " ") + names);
  }
  if (rows.empty()) {
    Note(name + ": the plan has no rows; nothing was sent");
    return ExitOk;
  }

  const SearchOptions options = SearchOptionsOf(parser);
  CliSession session;
  const SearchResult search = SearchSite(session, options);
  RefuseUnlessAllKept(search);
  for (const PlanRow& row : rows) {
    if (const auto ambiguous = AmbiguousRow(row, search.Conflicts)) {
      throw refuse(row.Line, *ambiguous);
    }
  }
  const PlanCheck check = CheckPlan(rows, search.Records, SegmentsOf(session, search));
  if (check.Refusal) {
    const PlanRefusal& refusal = *check.Refusal;
    throw refuse(rows[refusal.Row].Line, RefusalText(refusal, FieldName(refusal.Field)));
  }
  if (parser.isSet("dry-run")) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const std::string mac = Utf8(FormatMac(rows[i].Mac));
      const DiscoveryPacket* now = FindRecord(search.Records, rows[i].Mac);
      Print(check.Changes[i].Record ? PlannedChanges(mac, *now, *check.Changes[i].Record) : mac + " not found\n");
    }
    Note("dry run: no set request was sent");
    return ExitOk;
  }
  const StopRequests stopRequests;
  std::vector<RowOutcome> outcomes;
  std::optional<std::string> stopped;
  for (std::size_t i = 0; i < rows.size() && !stopped; ++i) {
    if (StopRequests::Asked()) {
      stopped = "Ctrl+C or a termination signal";
      break;
    }
    RowResult result{RowOutcome::NotSent, "send failed"};
    try {
      result = SendRow(session, check.Changes[i], HeardThroughOf(search, rows[i].Mac));
    } catch (const net::EIdException& error) {
      stopped = std::string("a set request could not be sent: ") + error.what();
    }
    outcomes.push_back(result.Outcome);
    Print(Utf8(FormatMac(rows[i].Mac)) + " " + result.Text + "\n");
    // After the last row it is only an output failure, as for every command.
    if (!stopped && !std::cout && i + 1 < rows.size()) {
      stopped = "standard output could not be written";
    }
  }
  if (stopped) {
    // A row whose send failed was not sent either.
    const auto notSent = std::ranges::find(outcomes, RowOutcome::NotSent);
    Note("apply stopped before row " + std::to_string(notSent - outcomes.begin() + 1) + " of " +
         std::to_string(rows.size()) + "; no further set request was sent: " + *stopped);
  }
  outcomes.resize(rows.size(), RowOutcome::NotSent); // the rows a stop left out
  Note(Summary(outcomes));
  if (stopped) {
    return ExitStopped;
  }
  return std::ranges::all_of(outcomes, [](RowOutcome o) { return o == RowOutcome::Confirmed; }) ? ExitOk
                                                                                                : ExitIncomplete;
}

} // namespace

const Command ApplyCommand = {
    "apply",
    "set many controllers from a CSV plan",
    "PLAN.csv [--dry-run] [--wait MS] [--rounds N]",
    "Searches once, checks the whole plan against the controllers found, then\n"
    "sets each controller of the plan in order and waits for its confirmation.\n"
    "\n"
    "Each row: mac,mode,ip,mask,gateway,pjlink with mode dhcp, static or empty;\n"
    "an empty cell keeps the controller's current value. A header row names the\n"
    "columns, in any order and case (mac required). Comma, semicolon or tab;\n"
    "quotes; CR LF, LF or CR; UTF-8 (a byte-order mark is skipped) or UTF-16\n"
    "with a byte-order mark. Blank lines and lines starting with \"#\" are\n"
    "skipped.\n"
    "\n"
    "The plan is refused whole (exit 2), before any set request is sent, for a\n"
    "malformed row or header, no rows, an address text that is not an address,\n"
    "two rows for one MAC, a setting that would leave a controller unreachable\n"
    "or clash with another controller, an address given to a controller that\n"
    "stays on DHCP, two rows that end static with one IP address, or a row that\n"
    "ends at the IP address of a found controller that the plan leaves alone. A\n"
    "plan larger than 1 MiB, not text, or anything but a readable regular file,\n"
    "is refused before the search.\n"
    "\n"
    "Prints one line per row: the MAC and ok, not found, no reply, answered\n"
    "with other settings (the settings sent and those answered), or send\n"
    "failed, then on\n"
    "standard error how many rows were confirmed, in doubt (sent, no confirming\n"
    "reply: it may have changed), answered with other settings, not found and\n"
    "not sent.\n"
    "\n"
    "Ctrl+C (or Ctrl+Break; on Linux also a termination signal), a closed\n"
    "standard output or a set request that cannot be sent stops the run after\n"
    "the row in flight (exit 8); a second Ctrl+C ends it at once.",
    AddOptions,
    Run,
};

} // namespace tessaro::cli
