#pragma once

// The controllers found by the last search, in the order their replies came,
// as the raw packets they sent. The one model behind the device list.

#include "discovery_packet.h"

#include <array>
#include <cstdint>
#include <functional>
#include <span>

namespace tessaro {

class DeviceTable {
public:
  // Called after every change of the table, Clear() included, and never
  // without one.
  explicit DeviceTable(std::function<void()> refreshDeviceList);

  std::int32_t DeviceCount() const { return count_; }
  const DiscoveryPacket& Slot(int index) const { return slots_[static_cast<std::size_t>(index)]; }
  std::span<const DiscoveryPacket> Devices() const { return {slots_.data(), static_cast<std::size_t>(count_)}; }

  // Forgets every device; slot bytes stay as they are and nothing reads them.
  void Clear();

  // Appends a search reply (up to MaxDevices) or replaces the first slot with
  // the set reply's MAC. Anything else changes nothing.
  void HandleReply(const DiscoveryPacket& packet);

private:
  std::array<DiscoveryPacket, MaxDevices> slots_{};
  std::int32_t count_ = 0;
  std::function<void()> refreshDeviceList_;
};

} // namespace tessaro
