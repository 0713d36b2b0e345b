#include "site_check.h"

#include "address_text.h"
#include "network_settings.h"
#include "record_text.h"
#include "text_encoding.h"

#include <map>
#include <unordered_map>

namespace tessaro {
namespace {

std::string AddressText(std::uint32_t value) { return Utf8(FormatIpv4(value)); }

// Controllers that share a nonzero address in `field`, in list order.
void Shared(const std::vector<DiscoveryPacket>& records, SettingsField field, const std::string& kind,
            const std::string& what, bool information, std::vector<Finding>& findings) {
  std::map<std::uint32_t, std::vector<std::string>> holders;
  std::vector<std::uint32_t> order;
  for (const DiscoveryPacket& record : records) {
    const NetworkSettings settings = ReadNetworkSettings(record);
    const std::uint32_t address = FieldOf(settings, field);
    if (address == 0) {
      continue;
    }
    auto& macs = holders[address];
    if (macs.empty()) {
      order.push_back(address);
    }
    macs.push_back(MacText(record));
  }
  for (std::uint32_t address : order) {
    if (holders[address].size() > 1) {
      findings.push_back({kind, holders[address], what + " " + AddressText(address), information});
    }
  }
}

} // namespace

std::vector<Finding> CheckSite(const std::vector<DiscoveryPacket>& records) {
  std::vector<Finding> findings;
  Shared(records, SettingsField::Ip, "same-ip", "share the IP address", false, findings);
  // Each controller's IP address looked up among the projector addresses:
  // the pairs in list order, as comparing every pair would give them.
  std::unordered_map<std::uint32_t, std::vector<std::size_t>> drivenBy;
  for (std::size_t i = 0; i < records.size(); ++i) {
    drivenBy[ReadNetworkSettings(records[i]).PJLink].push_back(i);
  }
  for (std::size_t i = 0; i < records.size(); ++i) {
    const std::uint32_t ip = ReadNetworkSettings(records[i]).Ip;
    const auto drivers = drivenBy.find(ip);
    if (ip == 0 || drivers == drivenBy.end()) {
      continue;
    }
    for (const std::size_t other : drivers->second) {
      if (other != i) {
        findings.push_back({"ip-is-projector",
                            {MacText(records[i]), MacText(records[other])},
                            "the IP address " + AddressText(ip) + " of the first is the PJLink address of the second"});
      }
    }
  }
  // A projector switcher lets two controllers drive one projector: worth
  // knowing, nothing to mend, so set and apply may write it.
  Shared(records, SettingsField::PJLink, "same-projector", "drive one projector at", true, findings);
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
  return findings;
}

std::vector<Finding> CheckSite(const std::vector<DiscoveryPacket>& records,
                               std::span<const std::vector<unsigned>> heardThrough,
                               const std::map<unsigned, std::string>& adapterTexts) {
  // Adapters joined by a controller heard through both are one segment.
  std::map<unsigned, unsigned> parent;
  const auto root = [&parent](unsigned adapter) {
    while (parent.at(adapter) != adapter) {
      adapter = parent.at(adapter);
    }
    return adapter;
  };
  for (const std::vector<unsigned>& heard : heardThrough) {
    for (const unsigned adapter : heard) {
      parent.try_emplace(adapter, adapter);
      parent[root(adapter)] = root(heard.front());
    }
  }
  // Segment 0: controllers whose adapters are unknown.
  std::map<unsigned, std::vector<DiscoveryPacket>> segments;
  std::map<unsigned, std::vector<unsigned>> segmentAdapters;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const bool known = i < heardThrough.size() && !heardThrough[i].empty();
    segments[known ? root(heardThrough[i].front()) : 0].push_back(records[i]);
  }
  if (segments.size() <= 1) {
    return CheckSite(records);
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
    for (Finding finding : CheckSite(members)) {
      finding.Detail += " (segment " + (where.empty() ? std::string("unknown") : where) + ")";
      findings.push_back(std::move(finding));
    }
  }
  return findings;
}

} // namespace tessaro
