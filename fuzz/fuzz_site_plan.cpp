// Site plans as a technician's file or a stranger's could hold them: any text
// is parsed without a crash, and a plan is taken whole or refused whole.

#include "fuzz_check.h"
#include "site_plan.h"

#include <set>
#include <string>

using namespace tessaro;

using tessaro::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::optional<PlanError> error;
  const std::vector<PlanRow> rows = ParsePlan(text, error);
  if (error) {
    Check(rows.empty(), "a refused plan yields no row");
    Check(error->Line >= 1 && !error->Message.empty(), "a refusal names its line and reason");
    return 0;
  }
  std::set<std::array<std::uint8_t, 6>> macs;
  for (const PlanRow& row : rows) {
    Check(macs.insert(row.Mac).second, "one row per MAC");
  }
  return 0;
}
