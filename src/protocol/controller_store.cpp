/*
 * Keeps one record per MAC: places_ maps a MAC to its index in found_, which grows at the end, so
 * an index given out keeps its meaning. Add takes in search replies, while AddHeardThrough and
 * TakeSetReply touch only a controller already kept; nullopt means that no record in found_
 * changed. TakeFound and TakePlaces move the containers out, so they belong at the end of the
 * store's use.
 */
#include "controller_store.h"

#include "address_text.h"
#include "network_settings.h"

#include <algorithm>

namespace tessaro {

std::u16string ShownInfoText(const DiscoveryPacket& record) {
  std::u16string info = FormatInfoText(InfoBytes(record));
  // Without a NUL, find gives npos and min keeps the whole text.
  info.resize(std::min(info.find(u'\0'), info.size()));
  return info;
}

const MacConflict* ConflictOf(std::span<const MacConflict> conflicts, const MacAddress& mac) {
  const auto twin = std::ranges::find_if(conflicts, [&](const MacConflict& c) { return MacOf(c.First.Record) == mac; });
  return twin != conflicts.end() ? &*twin : nullptr;
}

std::optional<StoreChange> ControllerStore::Add(const DiscoveryPacket& reply, unsigned adapter) {
  const MacAddress mac = MacOf(reply);
  if (const auto place = places_.find(mac); place != places_.end()) {
    FoundController& found = found_[place->second];
    // Two devices with one MAC, not one controller answering twice: one
    // controller answers with the same bytes every time, and a difference
    // the list does not show is still another device.
    if (found.Record != reply && conflicting_.insert(mac).second) {
      // The insert succeeds once per MAC, so one pair is kept however many differing replies
      // follow. It is copied here, before the record is overwritten below.
      FoundController other{reply, {}};
      other.AddHeardThrough(adapter);
      conflicts_.push_back({found, std::move(other)});
    }
    found.AddHeardThrough(adapter);
    found.Record = reply;
    return StoreChange{place->second, false};
  }
  // Tested after the lookup, so a full store still updates the MACs it holds.
  if (found_.size() == MaxControllersKept) {
    ++repliesNotKept_;
    return std::nullopt;
  }
  // The size before push_back is the index the new record gets.
  places_.emplace(mac, found_.size());
  found_.push_back({reply, {}});
  found_.back().AddHeardThrough(adapter);
  return StoreChange{found_.size() - 1, true};
}

std::optional<StoreChange> ControllerStore::AddHeardThrough(const DiscoveryPacket& reply, unsigned adapter) {
  const auto place = places_.find(MacOf(reply));
  // Adapter 0 or one already known adds nothing, so such a copy reports no change.
  if (place == places_.end() || !found_[place->second].AddHeardThrough(adapter)) {
    return std::nullopt;
  }
  return StoreChange{place->second, false};
}

std::optional<StoreChange> ControllerStore::TakeSetReply(const DiscoveryPacket& reply, unsigned adapter) {
  const auto place = places_.find(MacOf(reply));
  if (place == places_.end() || !FromWhereHeard(found_[place->second].HeardThrough, adapter)) {
    return std::nullopt;
  }
  // What follows the direction and command: the record stays a search reply.
  std::copy(reply.begin() + InfoOffset, reply.end(), found_[place->second].Record.begin() + InfoOffset);
  return StoreChange{place->second, false};
}

const FoundController* ControllerStore::Find(const MacAddress& mac) const {
  const auto place = places_.find(mac);
  return place != places_.end() ? &found_[place->second] : nullptr;
}

} // namespace tessaro
