/*
 * Hands out a checked plan's rows one at a time and records what became of each. Callers loop:
 * Ready picks a row, Take settles it or leaves it to be sent, and End stores the result of
 * sending. End must come before the next Take, which reads the holders' outcomes.
 */
#include "plan_run.h"

#include "network_settings.h"

#include <algorithm>
#include <utility>

namespace tessaro {

RowOutcome Prospect(const FoundController* now, const PlannedChange& change) {
  if (!change.Record || now == nullptr) {
    return RowOutcome::NotFound;
  }
  return HoldsSentSettings(now->Record, *change.Record) ? RowOutcome::AlreadySo : RowOutcome::WouldChange;
}

SeenAfter SeenInSearch(const FoundController* now, const DiscoveryPacket& sent) {
  if (now == nullptr) {
    return SeenAfter::NotFound;
  }
  return HoldsSentSettings(now->Record, sent) ? SeenAfter::Changed : SeenAfter::NotChanged;
}

// Keeps a reference to `check`, which must outlive the run; the size of `found` sets the number of
// rows.
PlanRun::PlanRun(const PlanCheck& check, std::vector<std::optional<FoundController>> found)
    : check_(check), found_(std::move(found)), outcomes_(found_.size(), RowOutcome::NotSent),
      handled_(found_.size(), false) {}

std::optional<std::size_t> PlanRun::Ready() const {
  for (std::size_t i = 0; i < handled_.size(); ++i) {
    // Handled is enough here, confirmed or not, so rows behind a failed holder still come out.
    if (!handled_[i] && std::ranges::all_of(check_.HeldBy[i], [this](std::size_t j) { return handled_[j]; })) {
      return i;
    }
  }
  return std::nullopt;
}

PlanRun::Step PlanRun::Take(std::size_t row) {
  handled_[row] = true;
  order_.push_back(row);
  Step step{row, std::nullopt, std::nullopt};
  const std::vector<std::size_t>& holders = check_.HeldBy[row];
  if (const RowOutcome prospect = Prospect(Found(row), check_.Changes[row]); prospect != RowOutcome::WouldChange) {
    // If row 0 ends as Gone, row 1 held by it becomes NotSent with HeldBy 0, and so in turn do
    // rows that row 1 holds up.
    step.Outcome = prospect;
  } else if (const auto holder =
                 std::ranges::find_if(holders, [this](std::size_t j) { return outcomes_[j] != RowOutcome::Confirmed; });
             holder != holders.end()) {
    step.Outcome = RowOutcome::NotSent;
    step.HeldBy = *holder;
  }
  if (step.Outcome) {
    outcomes_[row] = *step.Outcome;
  }
  return step;
}

void PlanRun::End(std::size_t row, RowOutcome outcome) { outcomes_[row] = outcome; }

} // namespace tessaro
