/*
 * Keeps one record per MAC, its latest reply, in the order the MACs first answered. places_ gives
 * a MAC's index into both records_ and heardThrough_, so these two must grow together and keep
 * their order. A known MAC is still updated when the store is full; a new one is then only
 * counted.
 */
#include "controller_store.h"

#include "device_row.h"

#include <algorithm>

namespace tessaro::cli {

void ControllerStore::Add(const DiscoveryPacket& reply, unsigned adapter) {
  const MacAddress mac = MacOf(reply);
  if (const auto place = places_.find(mac); place != places_.end()) {
    AddHeardThrough(reply, adapter);
    DiscoveryPacket& kept = records_[place->second];
    // Two devices with one MAC, not one controller answering twice.
    if (MakeDeviceRow(0, kept) != MakeDeviceRow(0, reply) && conflicting_.insert(mac).second) {
      conflicts_.push_back({kept, reply});
    }
    kept = reply;
  } else if (records_.size() == MaxControllersKept) {
    // Counts replies, not controllers: one that answers three rounds adds three.
    ++repliesNotKept_;
  } else {
    places_.emplace(mac, records_.size());
    records_.push_back(reply);
    // Count and value: adapter 0 gives an empty list, adapter 3 the list {3}.
    heardThrough_.emplace_back(adapter != 0 ? 1 : 0, adapter);
  }
}

void ControllerStore::AddHeardThrough(const DiscoveryPacket& reply, unsigned adapter) {
  const auto place = places_.find(MacOf(reply));
  if (adapter == 0 || place == places_.end()) {
    return;
  }
  std::vector<unsigned>& heard = heardThrough_[place->second];
  if (std::ranges::count(heard, adapter) == 0) {
    heard.push_back(adapter);
  }
}

} // namespace tessaro::cli
