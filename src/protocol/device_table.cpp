#include "device_table.h"

#include <algorithm>
#include <utility>

namespace tessaro {

DeviceTable::DeviceTable(std::function<void()> refreshDeviceList) : refreshDeviceList_(std::move(refreshDeviceList)) {}

void DeviceTable::Clear() {
  if (count_ == 0) {
    return;
  }
  count_ = 0;
  refreshDeviceList_();
}

void DeviceTable::HandleReply(const DiscoveryPacket& packet) {
  switch (ClassifyPacket(packet)) {
  case PacketKind::SearchReply:
    if (count_ >= MaxDevices) {
      return;
    }
    slots_[static_cast<std::size_t>(count_++)] = packet;
    break;
  case PacketKind::SetReply: {
    const auto mac = MacBytes(packet);
    const auto end = slots_.begin() + count_;
    const auto match = std::find_if(
        slots_.begin(), end, [&](const DiscoveryPacket& slot) { return std::ranges::equal(MacBytes(slot), mac); });
    if (match == end) {
      return;
    }
    *match = packet;
    break;
  }
  case PacketKind::Other:
    return;
  }
  refreshDeviceList_();
}

} // namespace tessaro
