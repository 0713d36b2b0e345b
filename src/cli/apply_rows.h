#pragma once

// The rows of a checked plan sent in turn: what became of each, and the run
// that sends them so that no row takes an address another still holds.

#include "cli_session.h"
#include "site_plan.h"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tessaro::cli {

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

const char* NameOf(RowOutcome outcome);

// What a row comes to before anything is sent, as the dry run and the run
// both tell it: its controller not found, already so, or to be changed.
RowOutcome Prospect(const SearchResult& search, const PlanRow& row, const PlannedChange& change);

// The last line of every run: how many rows ended each way (none of those
// that no row ended), then what `more` adds.
std::string RunSummary(const char* run, const std::vector<RowOutcome>& outcomes, const std::string& more);

// The exit code of a run whose rows ended so.
int ExitOf(const std::vector<RowOutcome>& outcomes);

// Runs the rows in an order where each is sent only after every row whose
// controller holds its new IP address was confirmed; a row whose holder was
// not is left unsent. Rows without a confirming reply are decided at the end
// by one more search, as set does.
class RowRun {
public:
  RowRun(CliSession& session, const std::vector<PlanRow>& rows, const PlanCheck& check, const SearchResult& search);

  // Returns why the run stopped early, if it did.
  std::optional<std::string> SendAll();

  void DecideByANewSearch(const SearchOptions& options);

  // The outcome of every row, NotSent for those a stop left out.
  const std::vector<RowOutcome>& Outcomes() const { return outcomes_; }

  // The end of the summary: the addresses a row was not sent to, still held
  // or, as the new search showed, free now.
  std::string HeldText() const;

  // After a stop: the row whose set request did not go out.
  std::string StoppedAtText() const;

private:
  // The earliest row not yet done whose holders are all done; none when every
  // row is. A checked plan has no ring, so while a row is left, one is ready.
  std::optional<std::size_t> NextRow() const;
  std::optional<std::string> Send(std::size_t i);
  std::optional<std::string> Done(std::size_t i, RowOutcome outcome, const std::string& text);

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

} // namespace tessaro::cli
