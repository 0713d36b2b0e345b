#include "site_check.h"

#include "address_text.h"
#include "network_settings.h"
#include "record_text.h"
#include "text_encoding.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <set>
#include <unordered_map>

namespace tessaro {
namespace {

std::string AddressText(std::uint32_t value) { return Utf8(FormatIpv4(value)); }

// The records holding each nonzero address in `field` (indexes, in list
// order), and the addresses in the order they first appear.
struct Holders {
  std::unordered_map<std::uint32_t, std::vector<std::size_t>> Of;
  std::vector<std::uint32_t> Order;
};

Holders HoldersOf(const std::vector<DiscoveryPacket>& records, SettingsField field) {
  Holders holders;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const NetworkSettings settings = ReadNetworkSettings(records[i]);
    const std::uint32_t address = FieldOf(settings, field);
    if (address == 0) {
      continue;
    }
    auto& held = holders.Of[address];
    if (held.empty()) {
      holders.Order.push_back(address);
    }
    held.push_back(i);
  }
  return holders;
}

// A finding of these controllers, naming the first MacsNamed.
Finding Involving(std::string kind, const std::vector<DiscoveryPacket>& records, const std::vector<std::size_t>& who,
                  std::string detail, bool information = false) {
  Finding finding{std::move(kind), {}, std::move(detail), information};
  for (std::size_t k = 0; k < who.size() && k < MacsNamed; ++k) {
    finding.Macs.push_back(MacText(records[who[k]]));
  }
  finding.MoreMacs = who.size() - finding.Macs.size();
  return finding;
}

// Controllers that share a nonzero address in `field`, one finding each.
void Shared(const std::vector<DiscoveryPacket>& records, SettingsField field, const std::string& kind,
            const std::string& what, bool information, std::vector<Finding>& findings) {
  const Holders holders = HoldersOf(records, field);
  for (const std::uint32_t address : holders.Order) {
    const std::vector<std::size_t>& held = holders.Of.at(address);
    if (held.size() > 1) {
      findings.push_back(Involving(kind, records, held, what + " " + AddressText(address), information));
    }
  }
}

// "the first" for one, "the first 3" for more.
std::string Counted(const char* which, std::size_t count) {
  return count == 1 ? std::string(which) : std::string(which) + " " + std::to_string(count);
}

// The finding of controllers that hold `address` as IP address (`held`) and
// that drive a projector at it (`driving`): each controller once, those with
// the address as IP first.
Finding ProjectorFinding(const std::vector<DiscoveryPacket>& records, std::uint32_t address,
                         const std::vector<std::size_t>& held, const std::vector<std::size_t>& driving) {
  std::vector<std::size_t> involved = held;
  const std::set<std::size_t> holding(held.begin(), held.end());
  std::ranges::copy_if(driving, std::back_inserter(involved),
                       [&holding](std::size_t i) { return holding.count(i) == 0; });
  // Both sides named when the list is cut: half of those named drive a
  // projector at the address, where that many do.
  const std::size_t drivingOnly = involved.size() - held.size();
  const std::size_t namedDriving =
      std::min(drivingOnly, std::max(MacsNamed / 2, MacsNamed - std::min(held.size(), MacsNamed)));
  const std::size_t namedHeld = std::min(held.size(), MacsNamed - namedDriving);
  std::vector<std::size_t> named(held.begin(), held.begin() + static_cast<std::ptrdiff_t>(namedHeld));
  named.insert(named.end(), involved.begin() + static_cast<std::ptrdiff_t>(held.size()),
               involved.begin() + static_cast<std::ptrdiff_t>(held.size() + namedDriving));
  std::string detail = "the IP address " + AddressText(address) + " of ";
  if (named.size() < involved.size()) {
    detail += std::to_string(held.size()) + " (the first " + std::to_string(namedHeld) +
              " named) is the PJLink address of " + std::to_string(driving.size()) + " (the last " +
              std::to_string(namedDriving) + " named)";
  } else if (involved.size() == held.size() + driving.size()) {
    detail += Counted("the first", held.size()) + " is the PJLink address of " +
              (driving.size() == 1 ? std::string("the second") : Counted("the other", driving.size()));
  } else {
    detail += std::to_string(held.size()) + " of them is the PJLink address of " + std::to_string(driving.size()) +
              " of them";
  }
  Finding finding = Involving("ip-is-projector", records, named, std::move(detail));
  finding.MoreMacs = involved.size() - named.size();
  return finding;
}

// One finding per address that a controller holds as IP address and
// another drives a projector at.
void IpIsProjector(const std::vector<DiscoveryPacket>& records, std::vector<Finding>& findings) {
  // Per address: the controllers holding it as IP address, then those that
  // drive a projector at it; one finding where two different ones meet, so
  // that the findings grow with the controllers, not with their pairs.
  const Holders ips = HoldersOf(records, SettingsField::Ip);
  const Holders projectors = HoldersOf(records, SettingsField::PJLink);
  for (const std::uint32_t address : ips.Order) {
    const auto drivers = projectors.Of.find(address);
    if (drivers == projectors.Of.end()) {
      continue;
    }
    const std::vector<std::size_t>& held = ips.Of.at(address);
    const std::vector<std::size_t>& driving = drivers->second;
    if (held.size() == 1 && driving.size() == 1 && held.front() == driving.front()) {
      continue; // its own projector: the rule for one controller's settings
    }
    findings.push_back(ProjectorFinding(records, address, held, driving));
  }
}

// What one controller's own settings get wrong.
void OwnSettings(const std::vector<DiscoveryPacket>& records, std::vector<Finding>& findings) {
  for (const DiscoveryPacket& record : records) {
    const NetworkSettings settings = ReadNetworkSettings(record);
    const std::uint32_t ip = settings.Ip;
    const std::uint32_t mask = settings.Mask;
    const std::uint32_t gateway = settings.Gateway;
    if (settings.Dhcp) {
      findings.push_back({"dhcp", {MacText(record)}, "on DHCP: its addresses come from the DHCP server", true});
      continue;
    }
    if (!IsContiguousMask(mask)) {
      findings.push_back({"mask", {MacText(record)}, "the subnet mask " + AddressText(mask) + " is not contiguous"});
      continue; // without a subnet, the other rules have nothing to hold to
    }
    if (gateway != 0 && (gateway & mask) != (ip & mask)) {
      findings.push_back({"gateway",
                          {MacText(record)},
                          "the gateway " + AddressText(gateway) + " is outside the subnet of " + AddressText(ip) +
                              " / " + AddressText(mask)});
    }
    if (IsNetworkOrBroadcast(ip, mask)) {
      findings.push_back({"network-or-broadcast",
                          {MacText(record)},
                          "the IP address " + AddressText(ip) + " is the " +
                              ((ip & ~mask) == 0 ? "network" : "broadcast") + " address of its subnet"});
    }
  }
}

// Every finding among controllers held against each other.
std::vector<Finding> FindingsOf(const std::vector<DiscoveryPacket>& records) {
  std::vector<Finding> findings;
  Shared(records, SettingsField::Ip, "same-ip", "share the IP address", false, findings);
  IpIsProjector(records, findings);
  // A projector switcher lets two controllers drive one projector: worth
  // knowing, nothing to mend, so set and apply may write it.
  Shared(records, SettingsField::PJLink, "same-projector", "drive one projector at", true, findings);
  OwnSettings(records, findings);
  return findings;
}

} // namespace

std::vector<Finding> CheckSite(std::span<const FoundController> found,
                               const std::map<unsigned, std::string>& adapterTexts) {
  // Adapters joined by a controller heard through both are one segment.
  std::map<unsigned, unsigned> parent;
  const auto root = [&parent](unsigned adapter) {
    while (parent.at(adapter) != adapter) {
      adapter = parent.at(adapter);
    }
    return adapter;
  };
  for (const FoundController& controller : found) {
    for (const unsigned adapter : controller.HeardThrough) {
      parent.try_emplace(adapter, adapter);
      parent[root(adapter)] = root(controller.HeardThrough.front());
    }
  }
  // Segment 0: controllers whose adapters are unknown.
  std::map<unsigned, std::vector<DiscoveryPacket>> segments;
  std::map<unsigned, std::vector<unsigned>> segmentAdapters;
  for (const FoundController& controller : found) {
    const std::vector<unsigned>& heard = controller.HeardThrough;
    segments[heard.empty() ? 0 : root(heard.front())].push_back(controller.Record);
  }
  if (segments.size() <= 1) {
    return segments.empty() ? std::vector<Finding>() : FindingsOf(segments.begin()->second);
  }
  for (const auto& [adapter, up] : parent) {
    segmentAdapters[root(adapter)].push_back(adapter);
  }
  std::vector<Finding> findings;
  for (const auto& [segment, members] : segments) {
    std::string where;
    for (const unsigned adapter : segmentAdapters[segment]) {
      const auto text = adapterTexts.find(adapter);
      AppendListed(where, text != adapterTexts.end() ? text->second : std::to_string(adapter));
    }
    for (Finding finding : FindingsOf(members)) {
      finding.Detail += " (segment " + (where.empty() ? std::string("unknown") : where) + ")";
      findings.push_back(std::move(finding));
    }
  }
  return findings;
}

} // namespace tessaro
