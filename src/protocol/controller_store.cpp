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

void ControllerStore::Add(const DiscoveryPacket& reply, unsigned adapter) {
  const MacAddress mac = MacOf(reply);
  if (const auto place = places_.find(mac); place != places_.end()) {
    FoundController& found = found_[place->second];
    found.AddHeardThrough(adapter);
    DiscoveryPacket& kept = found.Record;
    // Two devices with one MAC, not one controller answering twice.
    if (!ShownAlike(kept, reply) && conflicting_.insert(mac).second) {
      conflicts_.push_back({kept, reply});
    }
    kept = reply;
  } else if (found_.size() == MaxControllersKept) {
    ++repliesNotKept_;
  } else {
    places_.emplace(mac, found_.size());
    found_.push_back({reply, {}});
    found_.back().AddHeardThrough(adapter);
  }
}

void ControllerStore::AddHeardThrough(const DiscoveryPacket& reply, unsigned adapter) {
  if (const auto place = places_.find(MacOf(reply)); place != places_.end()) {
    found_[place->second].AddHeardThrough(adapter);
  }
}

void ControllerStore::TakeSetReply(const DiscoveryPacket& reply, unsigned adapter) {
  const auto place = places_.find(MacOf(reply));
  if (place == places_.end()) {
    return;
  }
  FoundController& found = found_[place->second];
  if (FromWhereHeard(found.HeardThrough, adapter)) {
    // What follows the direction and command: the record stays a search reply.
    std::copy(reply.begin() + InfoOffset, reply.end(), found.Record.begin() + InfoOffset);
  }
}

const FoundController* ControllerStore::Find(const MacAddress& mac) const {
  const auto place = places_.find(mac);
  return place != places_.end() ? &found_[place->second] : nullptr;
}

} // namespace tessaro
