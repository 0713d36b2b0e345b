#include "controller_store.h"

#include "address_text.h"
#include "network_settings.h"

#include <algorithm>

namespace tessaro {
namespace {

// Two records that a list shows alike: the same settings and information text.
bool ShownAlike(const DiscoveryPacket& a, const DiscoveryPacket& b) {
  return ReadNetworkSettings(a) == ReadNetworkSettings(b) && ShownInfoText(a) == ShownInfoText(b);
}

} // namespace

std::u16string ShownInfoText(const DiscoveryPacket& record) {
  std::u16string info = FormatInfoText(InfoBytes(record));
  info.resize(std::min(info.find(u'\0'), info.size()));
  return info;
}

bool FromWhereHeard(std::span<const unsigned> heard, unsigned adapter) {
  return heard.empty() ? adapter == 0 : std::ranges::count(heard, adapter) > 0;
}

void ControllerStore::Add(const DiscoveryPacket& reply, unsigned adapter) {
  const MacAddress mac = MacOf(reply);
  if (const auto place = places_.find(mac); place != places_.end()) {
    AddHeardThrough(reply, adapter);
    DiscoveryPacket& kept = records_[place->second];
    // Two devices with one MAC, not one controller answering twice.
    if (!ShownAlike(kept, reply) && conflicting_.insert(mac).second) {
      conflicts_.push_back({kept, reply});
    }
    kept = reply;
  } else if (records_.size() == MaxControllersKept) {
    ++repliesNotKept_;
  } else {
    places_.emplace(mac, records_.size());
    records_.push_back(reply);
    heardThrough_.emplace_back(adapter != 0 ? 1 : 0, adapter);
  }
}

void ControllerStore::AddHeardThrough(const DiscoveryPacket& reply, unsigned adapter) {
  const auto place = places_.find(MacOf(reply));
  if (adapter == 0 || place == places_.end()) {
    return;
  }
  std::vector<unsigned>& heard = heardThrough_[place->second];
  if (std::ranges::count(heard, adapter) == 0) {
    heard.push_back(adapter);
  }
}

void ControllerStore::TakeSetReply(const DiscoveryPacket& reply, unsigned adapter) {
  const auto place = places_.find(MacOf(reply));
  if (place == places_.end()) {
    return;
  }
  if (FromWhereHeard(heardThrough_[place->second], adapter)) {
    // What follows the direction and command: the record stays a search reply.
    std::copy(reply.begin() + InfoOffset, reply.end(), records_[place->second].begin() + InfoOffset);
  }
}

const DiscoveryPacket* ControllerStore::Find(const MacAddress& mac) const {
  const auto place = places_.find(mac);
  return place != places_.end() ? &records_[place->second] : nullptr;
}

} // namespace tessaro
