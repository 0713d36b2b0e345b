/*
 * Fills, once at construction, one hash map per indexed field, from an address to the positions of
 * the records holding it. The positions count in the list given to the constructor, so they hold
 * only against that list in the same order.
 */
#include "clash_index.h"

#include <algorithm>

namespace tessaro {

namespace {

constexpr std::array<SettingsField, 3> Indexed = {SettingsField::Ip, SettingsField::Gateway, SettingsField::PJLink};

// For a field outside Indexed this gives 3, one past holders_, so callers pass an indexed field
// only.
std::size_t PlaceOf(SettingsField field) {
  return static_cast<std::size_t>(std::ranges::find(Indexed, field) - Indexed.begin());
}

} // namespace

ClashIndex::ClashIndex(std::span<const FoundController> found) {
  for (std::size_t i = 0; i < found.size(); ++i) {
    const NetworkSettings settings = ReadNetworkSettings(found[i].Record);
    for (const SettingsField field : Indexed) {
      // Taking the records in order leaves each list ascending, which FindClash needs to stop
      // early.
      holders_[PlaceOf(field)][FieldOf(settings, field)].push_back(i);
    }
  }
}

std::span<const std::size_t> ClashIndex::HoldersOf(std::uint32_t address, SettingsField field) const {
  const auto& byAddress = holders_[PlaceOf(field)];
  const auto holders = byAddress.find(address);
  return holders != byAddress.end() ? std::span<const std::size_t>(holders->second) : std::span<const std::size_t>();
}

} // namespace tessaro
