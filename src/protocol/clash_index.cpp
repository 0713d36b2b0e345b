#include "clash_index.h"

namespace tessaro {

ClashIndex::ClashIndex(std::span<const DiscoveryPacket> found) {
  for (std::size_t i = 0; i < found.size(); ++i) {
    const NetworkSettings settings = ReadNetworkSettings(found[i]);
    for (const SettingsField field : {SettingsField::Ip, SettingsField::Gateway, SettingsField::PJLink}) {
      holders_[FieldOf(settings, field)].emplace_back(i, field);
    }
  }
}

std::span<const ClashIndex::Holder> ClashIndex::HoldersOf(std::uint32_t address) const {
  const auto holders = holders_.find(address);
  return holders != holders_.end() ? std::span<const Holder>(holders->second) : std::span<const Holder>();
}

} // namespace tessaro
