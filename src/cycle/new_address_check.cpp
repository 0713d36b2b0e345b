#include "new_address_check.h"

#include <algorithm>

namespace tessaro {

std::vector<NewAddressVerdict> AskSegmentAbout(std::span<const AddressToProbe> addresses,
                                               const std::function<bool(const MacAddress&)>& isFoundController) {
  std::vector<NewAddressVerdict> verdicts(addresses.size());
  if (addresses.empty()) {
    return verdicts;
  }
  const std::vector<AddressProbe> probes = RequestCycle::ProbeAddresses(addresses);
  const auto anotherHost = [&](const AddressProbe& probe) {
    return probe.AnsweredBy != MacAddress{} && !isFoundController(probe.AnsweredBy);
  };
  // One host that answers for every one of many addresses answers for
  // addresses it does not hold. (A few may well be one PC's own.)
  constexpr std::size_t ManyAddresses = 8;
  const bool oneAnswersForAll =
      probes.size() >= ManyAddresses && std::ranges::all_of(probes, [&](const AddressProbe& probe) {
        return probe.Result == AddressProbe::Outcome::Answered && anotherHost(probe) &&
               probe.AnsweredBy == probes.front().AnsweredBy;
      });
  for (std::size_t k = 0; k < probes.size(); ++k) {
    const AddressProbe& probe = probes[k];
    NewAddressVerdict& verdict = verdicts[k];
    verdict.By = probe.AnsweredBy;
    verdict.AskedThrough = probe.AskedThrough;
    if (oneAnswersForAll) {
      verdict.Result = NewAddressVerdict::Verdict::AnswersForAll;
      continue;
    }
    switch (probe.Result) {
    case AddressProbe::Outcome::NotAsked:
      verdict.Result = NewAddressVerdict::Verdict::NotAsked;
      break;
    case AddressProbe::Outcome::NoAdapter:
    case AddressProbe::Outcome::Silent:
      break;
    case AddressProbe::Outcome::Answered:
      if (anotherHost(probe)) {
        verdict.Result = NewAddressVerdict::Verdict::HeldByHost;
      }
      break;
    case AddressProbe::Outcome::Unchecked:
      // An older answer from a found controller says nothing of another host.
      if (probe.AnsweredBy == MacAddress{} || anotherHost(probe)) {
        verdict.Result = NewAddressVerdict::Verdict::Unchecked;
      }
      break;
    }
  }
  return verdicts;
}

} // namespace tessaro
