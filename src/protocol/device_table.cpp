/*
 * Holds replies in a fixed array, where count_ alone says how many slots are in use. HandleReply
 * sorts a packet by kind: a search reply takes the next slot, even when its MAC is listed already,
 * and a set reply overwrites a matching one. HandleCopy only adds an adapter to a slot. The
 * callback runs after the table has its new state.
 */
#include "device_table.h"

#include <algorithm>
#include <utility>

namespace tessaro {

DeviceTable::DeviceTable(std::function<void(int slot)> refreshDeviceList)
    : refreshDeviceList_(std::move(refreshDeviceList)) {}

void DeviceTable::Clear() {
  if (count_ == 0) {
    return;
  }
  // Set before the callback, so that a repaint from within it sees an empty table.
  count_ = 0;
  refreshDeviceList_(AllSlots);
}

void DeviceTable::HandleReply(const DiscoveryPacket& packet, unsigned adapter) {
  switch (ClassifyPacket(packet)) {
  case PacketKind::SearchReply: {
    if (count_ >= MaxDevices) {
      ++dropped_;
      return;
    }
    FoundController& slot = slots_[static_cast<std::size_t>(count_)];
    slot.Record = packet;
    slot.HeardThrough.clear(); // its room stays for the next search
    slot.AddHeardThrough(adapter);
    // count_ is raised before the callback runs with the old value: the first reply reports slot 0
    // while DeviceCount() is already 1.
    refreshDeviceList_(count_++);
    return;
  }
  case PacketKind::SetReply: {
    // Two rooms behind two adapters may each hold a device with this MAC:
    // the reply belongs to the one heard where it came from.
    const auto mac = MacBytes(packet);
    std::size_t match = 0;
    for (; match < static_cast<std::size_t>(count_); ++match) {
      if (std::ranges::equal(MacBytes(slots_[match].Record), mac) &&
          FromWhereHeard(slots_[match].HeardThrough, adapter)) {
        break;
      }
    }
    // The loop ran out without a match: a set reply never adds a row.
    if (match == static_cast<std::size_t>(count_)) {
      return;
    }
    slots_[match].Record = packet;
    refreshDeviceList_(static_cast<int>(match));
    return;
  }
  case PacketKind::Other:
    return;
  }
}

void DeviceTable::HandleCopy(const DiscoveryPacket& packet, unsigned adapter) {
  if (ClassifyPacket(packet) != PacketKind::SearchReply) {
    return;
  }
  // Runs from count_ - 1 down to 0, and not at all for an empty table.
  for (int index = count_; index-- > 0;) {
    FoundController& slot = slots_[static_cast<std::size_t>(index)];
    if (slot.Record == packet) {
      if (slot.AddHeardThrough(adapter)) {
        refreshDeviceList_(index);
      }
      return;
    }
  }
}

} // namespace tessaro
