#pragma once

// The controllers found by the last search, in the order their replies came,
// as the raw packets they sent and where each was heard. The one model behind
// the device list.

#include "discovery_packet.h"
#include "found_controller.h"

#include <array>
#include <cstdint>
#include <functional>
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
  const FoundController& Slot(int index) const { return slots_[static_cast<std::size_t>(index)]; }

  // Forgets every device; slot bytes stay as they are and nothing reads them.
  void Clear();

  // Appends a search reply (up to MaxDevices) or replaces the first slot with
  // the set reply's MAC that was heard where it came from (FromWhereHeard).
  // Anything else changes nothing. `adapter`: the interface index of the
  // adapter the reply came in through, 0 when unknown.
  void HandleReply(const DiscoveryPacket& packet, unsigned adapter = 0);

  // A byte-identical copy of a search reply, heard through another adapter:
  // the adapter is added to the last slot that holds the reply.
  void HandleCopy(const DiscoveryPacket& packet, unsigned adapter);

  // Search replies that found every slot taken since the last call of
  // NewReplyWindow, for the count of what the list cannot show.
  int DroppedReplies() const { return dropped_; }
  void NewReplyWindow() { dropped_ = 0; }

private:
  std::array<FoundController, MaxDevices> slots_{};
  std::int32_t count_ = 0;
  int dropped_ = 0;
  std::function<void(int slot)> refreshDeviceList_;
};

} // namespace tessaro
