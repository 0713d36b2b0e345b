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
  const auto plan = ParsePlan(text);
  if (plan.Error) {
    Check(plan.Value.empty(), "a refused plan yields no row");
    Check(plan.Error->Line >= 1 && !plan.Error->Message.empty(), "a refusal names its line and reason");
    return 0;
  }
  std::set<std::array<std::uint8_t, 6>> macs;
  for (const PlanRow& row : plan.Value) {
    Check(macs.insert(row.Mac).second, "one row per MAC");
  }
  return 0;
}
