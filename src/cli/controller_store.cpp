#include "controller_store.h"

#include "device_row.h"

namespace tessaro::cli {

void ControllerStore::Add(const DiscoveryPacket& reply) {
  const MacAddress mac = MacOf(reply);
  if (const auto place = places_.find(mac); place != places_.end()) {
    DiscoveryPacket& kept = records_[place->second];
    // Two devices with one MAC, not one controller answering twice.
    if (MakeDeviceRow(0, kept) != MakeDeviceRow(0, reply) && conflicting_.insert(mac).second) {
      conflicts_.push_back({kept, reply});
    }
    kept = reply;
  } else if (records_.size() == MaxControllersKept) {
    ++repliesNotKept_;
  } else {
    places_.emplace(mac, records_.size());
    records_.push_back(reply);
  }
}

} // namespace tessaro::cli
