#pragma once

// A checked plan's rows in the order they may be sent, and what became of
// each: the one order in which the command line and the window send a plan.

#include "found_controller.h"
#include "site_plan.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace tessaro {

// What became of a row, in the order a summary counts them.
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

// What a row comes to before anything is sent: its controller (as the
// search found it; nullptr: not found) not found, already so, or to be changed.
RowOutcome Prospect(const FoundController* now, const PlannedChange& change);

// What one more search shows of a controller whose change was not confirmed.
enum class SeenAfter {
  Changed,    // it holds the settings sent
  NotChanged, // it answers with others
  NotFound,   // it does not answer (it may have moved)
};
SeenAfter SeenInSearch(const FoundController* now, const DiscoveryPacket& sent);

// Hands out the rows so that each is sent only after every row whose
// controller holds its new IP address was confirmed; a row whose holder was
// not is left unsent. A checked plan has no ring, so while a row is left,
// one is ready.
class PlanRun {
public:
  // `found`: per row, its controller as the search found it (none: not found).
  PlanRun(const PlanCheck& check, std::vector<std::optional<FoundController>> found);

  struct Step {
    std::size_t Row = 0;
    // Decided without a request (already so, not found, not sent); none:
    // send the row's record and End it with what came of it.
    std::optional<RowOutcome> Outcome;
    std::optional<std::size_t> HeldBy; // not sent: the row still holding its address
  };
  // The earliest row not yet handled whose holders all are; none when every
  // row is.
  std::optional<std::size_t> Ready() const;
  // Hands out that row: it counts as handled from here on.
  Step Take(std::size_t row);
  void End(std::size_t row, RowOutcome outcome);
  // Each row in doubt as one more search shows it (`find`: a MAC's controller
  // in that search, nullptr for none).
  template <class Find> void Decide(const Find& find);

  const std::vector<RowOutcome>& Outcomes() const { return outcomes_; } // NotSent until handled
  const std::vector<std::size_t>& Order() const { return order_; }      // the rows handled, in turn
  const FoundController* Found(std::size_t row) const { return found_[row] ? &*found_[row] : nullptr; }
  const PlanCheck& Check() const { return check_; }

private:
  const PlanCheck& check_;
  std::vector<std::optional<FoundController>> found_;
  std::vector<RowOutcome> outcomes_;
  std::vector<bool> handled_;
  std::vector<std::size_t> order_;
};

template <class Find> void PlanRun::Decide(const Find& find) {
  for (const std::size_t row : order_) {
    if (outcomes_[row] == RowOutcome::InDoubt) {
      const DiscoveryPacket& sent = *check_.Changes[row].Record;
      switch (SeenInSearch(find(MacOf(sent)), sent)) {
      case SeenAfter::Changed:
        outcomes_[row] = RowOutcome::SeenChanged;
        break;
      case SeenAfter::NotChanged:
        outcomes_[row] = RowOutcome::NotChanged;
        break;
      case SeenAfter::NotFound:
        outcomes_[row] = RowOutcome::Gone;
        break;
      }
    }
  }
}

} // namespace tessaro
