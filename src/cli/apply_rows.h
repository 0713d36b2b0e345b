#pragma once

// The rows of a checked plan sent in turn, as the command line tells them:
// a line per row and a summary of what became of them.

#include "cli_session.h"
#include "plan_run.h"
#include "site_plan.h"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tessaro::cli {

const char* NameOf(RowOutcome outcome);

// What a row comes to before anything is sent, as the dry run and the run
// both tell it: its controller not found, already so, or to be changed.
RowOutcome Prospect(const SearchResult& search, const PlanRow& row, const PlannedChange& change);

// The last line of every run: how many rows ended each way (none of those
// that no row ended), then what `more` adds.
std::string RunSummary(const char* run, const std::vector<RowOutcome>& outcomes, const std::string& more);

// The exit code of a run whose rows ended so.
int ExitOf(const std::vector<RowOutcome>& outcomes);

// Sends the rows in the order PlanRun gives them, each waiting for its
// confirmation. Rows without a confirming reply are decided at the end by
// one more search, as set does.
class RowRun {
public:
  RowRun(CliSession& session, const std::vector<PlanRow>& rows, const PlanCheck& check, const SearchResult& search);

  // Returns why the run stopped early, if it did.
  std::optional<std::string> SendAll();

  void DecideByANewSearch(const SearchOptions& options);

  // The outcome of every row, NotSent for those a stop left out.
  const std::vector<RowOutcome>& Outcomes() const { return run_.Outcomes(); }

  // The end of the summary: the addresses a row was not sent to, still held
  // or, as the new search showed, free now.
  std::string HeldText() const;

  // After a stop: the row whose set request did not go out.
  std::string StoppedAtText() const;

private:
  // Sends a row the run handed out; why the run must stop, if it must.
  std::optional<std::string> Send(const PlanRun::Step& step);
  void Done(std::size_t i, RowOutcome outcome, const std::string& text);

  CliSession& session_;
  const std::vector<PlanRow>& rows_;
  const SearchResult& search_;
  PlanRun run_;
  std::vector<std::pair<std::size_t, std::string>> held_; // the holder's row, the address and its holder
  std::size_t stoppedAt_ = 0;
};

} // namespace tessaro::cli
