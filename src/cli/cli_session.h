#pragma once

// One run of the command line against the network: a search, then set
// requests, each confirmed only by the controller's own answer to it.

#include "request_cycle.h"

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

class CliSession {
public:
  // Opens port 50002 (throws the endpoint's error when it is taken).
  explicit CliSession(bool allInterfaces);

  // One search request and its whole reply window; the records found, in the
  // order they came.
  std::vector<DiscoveryPacket> Search();

  // Sends the record as a set request and waits, within its reply window, for
  // a set reply from its MAC that holds the settings sent. Replies that came
  // before the request was sent never count.
  SetOutcome SetAndConfirm(const DiscoveryPacket& record);

private:
  RequestCycle cycle_;
};

} // namespace tessaro::cli
