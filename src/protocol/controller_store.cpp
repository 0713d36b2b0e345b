#include "controller_store.h"

#include "address_text.h"
#include "network_settings.h"

#include <algorithm>

namespace tessaro {

std::u16string ShownInfoText(const DiscoveryPacket& record) {
  std::u16string info = FormatInfoText(InfoBytes(record));
  info.resize(std::min(info.find(u'\0'), info.size()));
  return info;
}

void ControllerStore::Add(const DiscoveryPacket& reply, unsigned adapter) {
  const MacAddress mac = MacOf(reply);
  if (const auto place = places_.find(mac); place != places_.end()) {
    FoundController& found = found_[place->second];
    // Two devices with one MAC, not one controller answering twice: one
    // controller answers with the same bytes every time, and a difference
    // the list does not show is still another device.
    if (found.Record != reply && conflicting_.insert(mac).second) {
      FoundController other{reply, {}};
      other.AddHeardThrough(adapter);
      conflicts_.push_back({found, std::move(other)});
    }
    found.AddHeardThrough(adapter);
    found.Record = reply;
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
