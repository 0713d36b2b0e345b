#pragma once

// Where each address is held among the controllers of a search, so that a
// plan of thousands of rows finds its clashes without going through every
// controller for each row.

#include "discovery_packet.h"
#include "network_settings.h"

#include <cstdint>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tessaro {

class ClashIndex {
public:
  explicit ClashIndex(std::span<const DiscoveryPacket> found);

  // The records holding the address, each with the field it holds it as, in
  // the records' order (and per record: IP, gateway, PJLink), as a scan of
  // them would meet them.
  using Holder = std::pair<std::size_t, SettingsField>;
  std::span<const Holder> HoldersOf(std::uint32_t address) const;

private:
  std::unordered_map<std::uint32_t, std::vector<Holder>> holders_;
};

} // namespace tessaro
