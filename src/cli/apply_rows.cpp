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

const char* NameOf(RowOutcome outcome) {
  return std::ranges::find(OutcomeNames, outcome, &std::pair<RowOutcome, const char*>::first)->second;
}

RowOutcome Prospect(const SearchResult& search, const PlanRow& row, const PlannedChange& change) {
  if (!change.Record) {
    return RowOutcome::NotFound;
  }
  return HoldsSentSettings(search.Find(row.Mac)->Record, *change.Record) ? RowOutcome::AlreadySo
                                                                         : RowOutcome::WouldChange;
}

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

RowRun::RowRun(CliSession& session, const std::vector<PlanRow>& rows, const PlanCheck& check,
               const SearchResult& search)
    : session_(session), rows_(rows), check_(check), search_(search), outcomes_(rows.size(), RowOutcome::NotSent),
      done_(rows.size(), false) {}

std::optional<std::string> RowRun::SendAll() {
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

void RowRun::DecideByANewSearch(const SearchOptions& options) {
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

std::string RowRun::HeldText() const {
  std::string still;
  std::string free;
  for (const auto& [holder, text] : held_) {
    std::string& list = outcomes_[holder] == RowOutcome::SeenChanged ? free : still;
    AppendListed(list, text);
  }
  return (still.empty() ? "" : "; still held: " + still) +
         (free.empty() ? "" : "; free now, as the new search shows (apply the plan again): " + free);
}

std::string RowRun::StoppedAtText() const {
  return "line " + std::to_string(rows_[stoppedAt_].Line) + " (" + Utf8(FormatMac(rows_[stoppedAt_].Mac)) + ")";
}

std::optional<std::size_t> RowRun::NextRow() const {
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (!done_[i] && std::ranges::all_of(check_.HeldBy[i], [this](std::size_t j) { return done_[j]; })) {
      return i;
    }
  }
  return std::nullopt;
}

std::optional<std::string> RowRun::Send(std::size_t i) {
  done_[i] = true;
  order_.push_back(i);
  if (const RowOutcome prospect = Prospect(search_, rows_[i], check_.Changes[i]); prospect != RowOutcome::WouldChange) {
    return Done(i, prospect, NameOf(prospect));
  }
  const std::optional<DiscoveryPacket>& planned = check_.Changes[i].Record;
  for (const std::size_t holder : check_.HeldBy[i]) {
    if (outcomes_[holder] != RowOutcome::Confirmed) {
      const std::string address = Utf8(FormatIpv4(ReadNetworkSettings(*planned).Ip)) + " by " +
                                  Utf8(FormatMac(rows_[holder].Mac)) + " (line " + std::to_string(rows_[holder].Line) +
                                  ")";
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

std::optional<std::string> RowRun::Done(std::size_t i, RowOutcome outcome, const std::string& text) {
  outcomes_[i] = outcome;
  Print(Utf8(FormatMac(rows_[i].Mac)) + " " + text + "\n");
  return std::nullopt;
}

} // namespace tessaro::cli
