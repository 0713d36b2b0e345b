#pragma once

// Where each address is held among the controllers of a search, so that a
// plan of thousands of rows finds its clashes without going through every
// controller for each row.

#include "discovery_packet.h"
#include "network_settings.h"

#include <array>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

namespace tessaro {

class ClashIndex {
public:
  explicit ClashIndex(std::span<const FoundController> found);

  // The records holding the address in this field (IP, gateway or PJLink),
  // in the records' order.
  std::span<const std::size_t> HoldersOf(std::uint32_t address, SettingsField field) const;

private:
  // Per field: IP, gateway, PJLink.
  std::array<std::unordered_map<std::uint32_t, std::vector<std::size_t>>, 3> holders_;
};

} // namespace tessaro
