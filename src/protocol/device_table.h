#pragma once

// The controllers found by the last search, in the order their replies came,
// as the raw packets they sent. The one model behind the device list.

#include "discovery_packet.h"

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace tessaro {

class DeviceTable {
public:
  // Called after every change of the table, Clear() included, and never
  // without one, with the slot that changed (AllSlots for Clear()), so that
  // a reply repaints its own row.
  static constexpr int AllSlots = -1;
  explicit DeviceTable(std::function<void(int slot)> refreshDeviceList);

  std::int32_t DeviceCount() const { return count_; }
  const DiscoveryPacket& Slot(int index) const { return slots_[static_cast<std::size_t>(index)]; }
  std::span<const DiscoveryPacket> Devices() const { return {slots_.data(), static_cast<std::size_t>(count_)}; }

  // Forgets every device; slot bytes stay as they are and nothing reads them.
  void Clear();

  // Appends a search reply (up to MaxDevices) or replaces the first slot with
  // the set reply's MAC that was heard where it came from (FromWhereHeard). Anything else changes nothing. `adapter`:
  // the interface index of the adapter the reply came in through, 0 when unknown.
  void HandleReply(const DiscoveryPacket& packet, unsigned adapter = 0);

  // A byte-identical copy of a search reply, heard through another adapter:
  // the adapter is added to the last slot that holds the reply.
  void HandleCopy(const DiscoveryPacket& packet, unsigned adapter);

  // Search replies that found every slot taken since the last call of
  // NewReplyWindow, for the count of what the list cannot show.
  int DroppedReplies() const { return dropped_; }
  void NewReplyWindow() { dropped_ = 0; }

  // The adapters a slot's controller was heard through, in the order heard;
  // none when unknown (a network without adapters, a system that cannot say).
  const std::vector<unsigned>& HeardThrough(int index) const { return heardThrough_[static_cast<std::size_t>(index)]; }
  // The same for every device, in slot order.
  std::span<const std::vector<unsigned>> AllHeardThrough() const {
    return {heardThrough_.data(), static_cast<std::size_t>(count_)};
  }

private:
  void AddHeardThrough(int index, unsigned adapter);

  std::array<DiscoveryPacket, MaxDevices> slots_{};
  std::array<std::vector<unsigned>, MaxDevices> heardThrough_{};
  std::int32_t count_ = 0;
  int dropped_ = 0;
  std::function<void(int slot)> refreshDeviceList_;
};

} // namespace tessaro
