/*
 * Carries out a checked plan row by row and turns the way each row ended into output lines, a
 * summary and an exit code. run_ picks the next step, Send performs it, and Done reports the end
 * back to run_ before the next step is asked for. Rows without a reply stay in doubt until
 * DecideByANewSearch, which belongs after SendAll. HeldText comes last, since it reads the final
 * outcomes.
 */
#include "apply_rows.h"

#include "address_text.h"
#include "command.h"
#include "network_failure_text.h"
#include "output.h"
#include "record_text.h"
#include "site_search.h"
#include "stop_requests.h"
#include "text_encoding.h"

#include <algorithm>
#include <array>
#include <iostream>

namespace tessaro::cli {
namespace {

// RunSummary lists its counts in this order, whatever order the rows ended in.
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

bool EndedOk(RowOutcome outcome) {
  return outcome == RowOutcome::Confirmed || outcome == RowOutcome::SeenChanged || outcome == RowOutcome::AlreadySo ||
         outcome == RowOutcome::WouldChange;
}

} // namespace

// Needs an entry in OutcomeNames for the outcome: the result of find is dereferenced without a
// test for the end.
const char* NameOf(RowOutcome outcome) {
  return std::ranges::find(OutcomeNames, outcome, &std::pair<RowOutcome, const char*>::first)->second;
}

// A MAC the search did not find is passed on as a null pointer, so that case is decided in
// tessaro::Prospect.
RowOutcome Prospect(const SearchResult& search, const PlanRow& row, const PlannedChange& change) {
  return tessaro::Prospect(search.Find(row.Mac), change);
}

// Outcomes that no row had are left out: two confirmed rows and one not found give "apply: 3 rows:
// " followed by "2 confirmed" and "1 not found", then `more` as it stands.
std::string RunSummary(const char* run, const std::vector<RowOutcome>& outcomes, const std::string& more) {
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

int ExitOf(const std::vector<RowOutcome>& outcomes) {
  return std::ranges::all_of(outcomes, EndedOk) ? ExitOk : ExitIncomplete;
}

namespace {

// Keeps a nullopt for a row whose controller was not found, so that index i stays the row's index.
std::vector<std::optional<FoundController>> FoundOfRows(const std::vector<PlanRow>& rows, const SearchResult& search) {
  std::vector<std::optional<FoundController>> found;
  for (const PlanRow& row : rows) {
    const FoundController* controller = search.Find(row.Mac);
    found.push_back(controller != nullptr ? std::optional(*controller) : std::nullopt);
  }
  return found;
}

} // namespace

RowRun::RowRun(CliSession& session, const std::vector<PlanRow>& rows, const PlanCheck& check,
               const SearchResult& search)
    : session_(session), rows_(rows), search_(search), run_(check, FoundOfRows(rows, search)) {}

// Returns why the run stopped, or nullopt at its end; a row that failed on its own does not stop
// it. stoppedAt_ is set before the stop test, so StoppedAtText names the row that was not begun.
std::optional<std::string> RowRun::SendAll() {
  while (const auto next = run_.Ready()) {
    stoppedAt_ = *next;
    if (StopRequests::Asked()) {
      return "Ctrl+C or a termination signal";
    }
    if (auto failed = Send(run_.Take(*next))) {
      return failed; // that row's request did not go out
    }
    // After the last row it is only an output failure, as for every command.
    if (const auto after = run_.Ready(); !std::cout && after) {
      // The row just sent is done, so the stop is put before the next one.
      stoppedAt_ = *after;
      return "standard output could not be written";
    }
  }
  return std::nullopt;
}

// Searches only if some row is in doubt.
void RowRun::DecideByANewSearch(const SearchOptions& options) {
  if (std::ranges::count(run_.Outcomes(), RowOutcome::InDoubt) == 0) {
    return;
  }
  SearchResult again;
  try {
    // Caught here so that the caller can still print the summary of what was sent.
    again = session_.Search(options);
  } catch (const NetworkFailure& failure) {
    Note("no new search could be made, so the rows without a reply stay in doubt: " + NetworkFailureText(failure));
    return;
  }
  // A copy, because Decide changes the outcomes and the loop must know which rows were in doubt;
  // the others already have their line.
  const std::vector<RowOutcome> before = run_.Outcomes();
  run_.Decide([&again](const MacAddress& mac) { return again.Find(mac); });
  for (const std::size_t i : run_.Order()) {
    if (before[i] != RowOutcome::InDoubt) {
      continue;
    }
    // Appended: GCC 12 at -O3 warns falsely (-Wrestrict) on a literal + a string.
    std::string line = Utf8(FormatMac(rows_[i].Mac));
    if (run_.Outcomes()[i] == RowOutcome::Gone) {
      line += " not found after the change (it may have moved)";
    } else {
      line += ' ';
      line += NameOf(run_.Outcomes()[i]);
    }
    line += '\n';
    Print(line);
  }
}

// Sorts by how the holder ended: one that sent no reply but was seen changed has given up its
// address, so it counts as free now.
std::string RowRun::HeldText() const {
  std::string still;
  std::string free;
  for (const auto& [holder, text] : held_) {
    std::string& list = run_.Outcomes()[holder] == RowOutcome::SeenChanged ? free : still;
    AppendListed(list, text);
  }
  return (still.empty() ? "" : "; still held: " + still) +
         (free.empty() ? "" : "; free now, as the new search shows (apply the plan again): " + free);
}

// Means something only after SendAll has returned a reason.
std::string RowRun::StoppedAtText() const {
  return "line " + std::to_string(rows_[stoppedAt_].Line) + " (" + Utf8(FormatMac(rows_[stoppedAt_].Mac)) + ")";
}

// A returned text stops the whole run, so only a request that could not go out gives one; held,
// already decided and unanswered rows return nullopt.
std::optional<std::string> RowRun::Send(const PlanRun::Step& step) {
  const std::size_t i = step.Row;
  if (step.HeldBy) {
    const std::size_t holder = *step.HeldBy;
    const std::string address = Utf8(FormatIpv4(ReadNetworkSettings(*run_.Check().Changes[i].Record).Ip)) + " by " +
                                Utf8(FormatMac(rows_[holder].Mac)) + " (line " + std::to_string(rows_[holder].Line) +
                                ")";
    // Stores the holder's row index, not its outcome, which a later search may change.
    held_.emplace_back(holder, address);
    Done(i, RowOutcome::NotSent, "not sent: " + address + " did not confirm its move");
    return std::nullopt;
  }
  if (step.Outcome) {
    Done(i, *step.Outcome, NameOf(*step.Outcome));
    return std::nullopt;
  }
  const DiscoveryPacket& planned = *run_.Check().Changes[i].Record;
  SetOutcome outcome;
  try {
    outcome = session_.SetAndConfirm(planned, search_.Find(rows_[i].Mac)->HeardThrough);
  } catch (const NetworkFailure& failure) {
    // Recorded before returning, so the summary counts this row too.
    Done(i, RowOutcome::NotSent, "send failed");
    return "a set request could not be sent: " + NetworkFailureText(failure);
  }
  switch (outcome.Result) {
  case SetResult::Confirmed:
    Done(i, RowOutcome::Confirmed, "ok");
    break;
  case SetResult::OtherSettings:
    Done(i, RowOutcome::OtherSettings,
         "answered with other settings: sent " + SettingsSummary(planned) + ", answered " +
             SettingsSummary(outcome.Reply));
    break;
  case SetResult::NoReply:
    Done(i, RowOutcome::InDoubt, "no reply");
    break;
  }
  return std::nullopt;
}

// End has to be told before SendAll calls Ready() again, as rows waiting for this one's address
// depend on how it ended.
void RowRun::Done(std::size_t i, RowOutcome outcome, const std::string& text) {
  run_.End(i, outcome);
  Print(Utf8(FormatMac(rows_[i].Mac)) + " " + text + "\n");
}

} // namespace tessaro::cli
