#pragma once

// The controllers a search heard: one per MAC with its latest search reply,
// in the order they first answered, bounded so that a flood of replies from
// new MACs cannot take the PC's memory. The one place where replies are
// taken in: the command line lists what it holds, the window's list shows it.

#include "discovery_packet.h"
#include "found_controller.h"

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace tessaro {

// The information text as lists show it: up to its first NUL.
std::u16string ShownInfoText(const DiscoveryPacket& record);

// Far above any real site; a hostile host that floods replies from new MACs
// is held to this much memory.
constexpr std::size_t MaxControllersKept = 65536;

// Two records that came from one MAC and differ in some byte: two devices.
// Each with where it was heard (the first, as far as when the second came).
struct MacConflict {
  FoundController First;
  FoundController Second;
};

// What a reply did to the store: the place in Found() of the controller it
// added (a MAC not heard before) or may have changed.
struct StoreChange {
  std::size_t Place = 0;
  bool Added = false;
};

// The twin of this MAC among the conflicts; nullptr when it has none.
const MacConflict* ConflictOf(std::span<const MacConflict> conflicts, const MacAddress& mac);

class ControllerStore {
public:
  // A search reply: the latest of its MAC is kept, with the adapter it came
  // in through (interface index; 0 when unknown) added to those the MAC was
  // heard through; a MAC beyond MaxControllersKept is only counted (nothing).
  std::optional<StoreChange> Add(const DiscoveryPacket& reply, unsigned adapter = 0);
  // A copy of a reply kept already came in through another adapter.
  std::optional<StoreChange> AddHeardThrough(const DiscoveryPacket& reply, unsigned adapter);
  // A controller's set reply: the record of its MAC, when heard from where
  // the reply came (FromWhereHeard), takes its settings.
  std::optional<StoreChange> TakeSetReply(const DiscoveryPacket& reply, unsigned adapter);

  // The controller of this MAC; nullptr when none answered.
  const FoundController* Find(const MacAddress& mac) const;

  const std::vector<FoundController>& Found() const { return found_; }
  std::vector<FoundController> TakeFound() { return std::move(found_); }
  // Per MAC: its place in Found().
  std::map<MacAddress, std::size_t> TakePlaces() { return std::move(places_); }
  const std::vector<MacConflict>& Conflicts() const { return conflicts_; } // at most one per MAC
  std::size_t RepliesNotKept() const { return repliesNotKept_; }

private:
  std::vector<FoundController> found_;
  std::map<MacAddress, std::size_t> places_;
  std::set<MacAddress> conflicting_;
  std::vector<MacConflict> conflicts_;
  std::size_t repliesNotKept_ = 0;
};

} // namespace tessaro
