#pragma once

// One run of the command line against the network: a search, then set
// requests, each confirmed only by the controller's own answer to it.

#include "controller_store.h"
#include "request_cycle.h"
#include "search_options.h"

#include <array>
#include <cstdint>
#include <map>
#include <vector>

namespace tessaro::cli {

enum class SetResult {
  Confirmed,     // a set reply holding the settings that were sent
  OtherSettings, // set replies came, none holding the settings that were sent
  NoReply,       // no set reply from that MAC within the reply window
};

struct SetOutcome {
  SetResult Result = SetResult::NoReply;
  DiscoveryPacket Reply{}; // the confirming reply, else the last one with other settings
};

struct SearchResult {
  // One per MAC, in the order they first answered, with the latest reply.
  std::vector<FoundController> Found;
  std::vector<MacConflict> Conflicts; // at most one per MAC
  // Replies from further MACs once MaxControllersKept were kept.
  std::size_t RepliesNotKept = 0;
  // Per MAC: its place in Found.
  std::map<MacAddress, std::size_t> Places;

  // The controller of this MAC; nullptr when none answered.
  const FoundController* Find(const MacAddress& mac) const;
};

class CliSession {
public:
  // Opens port 50002 (throws the endpoint's error when it is taken).
  CliSession();

  // The searches and their whole reply windows (or until `Expect` distinct
  // controllers answered). No limit of 32 rows: up to MaxControllersKept
  // distinct MACs are kept, and replies from any further MAC are counted.
  SearchResult Search(const SearchOptions& options);

  // Sends the record as a set request through one of the adapters its
  // controller was heard through (every one when none is known), and waits,
  // within its reply window, for a set reply from its MAC through one of the
  // adapters it was heard through that holds the settings sent. Replies that came before the request
  // was sent never count.
  SetOutcome SetAndConfirm(const DiscoveryPacket& record, std::span<const unsigned> heardThrough = {});

  // The adapters the last request went out through ("name address/prefix").
  std::vector<std::string> AdaptersAsked() const { return cycle_.AdaptersAsked(); }

  // An adapter, by interface index, that a request went out through since
  // the last search; nullptr for any other.
  const Adapter* KnownAdapter(unsigned index) const { return cycle_.KnownAdapter(index); }

private:
  RequestCycle cycle_;
};

} // namespace tessaro::cli
