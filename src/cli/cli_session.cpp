#include "cli_session.h"

#include "device_row.h"
#include "network_settings.h"

#include <QEventLoop>

#include <algorithm>
#include <map>
#include <set>

namespace tessaro::cli {

CliSession::CliSession() { cycle_.Start(); }

SearchResult CliSession::Search(const SearchOptions& options) {
  SearchResult result;
  std::map<MacAddress, std::size_t> places;
  std::set<MacAddress> conflicting;
  QEventLoop loop;
  QObject::connect(&cycle_, &RequestCycle::ReplyWindowEnded, &loop, &QEventLoop::quit);
  QObject::connect(&cycle_, &RequestCycle::ReplyAccepted, &loop, [&](const DiscoveryPacket& reply) {
    if (ClassifyPacket(reply) != PacketKind::SearchReply) {
      return;
    }
    const MacAddress mac = MacOf(reply);
    if (const auto place = places.find(mac); place != places.end()) {
      DiscoveryPacket& kept = result.Records[place->second];
      if (MakeDeviceRow(0, kept) != MakeDeviceRow(0, reply) && conflicting.insert(mac).second) {
        result.Conflicts.push_back({kept, reply});
      }
      kept = reply;
    } else if (result.Records.size() == MaxControllersKept) {
      ++result.RepliesNotKept;
    } else {
      places.emplace(mac, result.Records.size());
      result.Records.push_back(reply);
    }
    if (options.Expect > 0 && result.Records.size() >= static_cast<std::size_t>(options.Expect)) {
      loop.quit();
    }
  });
  cycle_.SetReplyWindowMs(options.WaitMs);
  for (int round = 0; round < options.Rounds; ++round) {
    if (options.Expect > 0 && result.Records.size() >= static_cast<std::size_t>(options.Expect)) {
      break;
    }
    cycle_.SendSearchRequest();
    loop.exec();
  }
  return result;
}

SetOutcome CliSession::SetAndConfirm(const DiscoveryPacket& record) {
  SetOutcome outcome;
  QEventLoop loop;
  QObject::connect(&cycle_, &RequestCycle::ReplyWindowEnded, &loop, &QEventLoop::quit);
  // Connected only now, and the cycle drops what was read before the request
  // went out: neither is an answer to it.
  QObject::connect(&cycle_, &RequestCycle::ReplyAccepted, &loop, [&](const DiscoveryPacket& reply) {
    if (outcome.Result == SetResult::Confirmed || ClassifyPacket(reply) != PacketKind::SetReply ||
        !std::ranges::equal(MacBytes(reply), MacBytes(record))) {
      return;
    }
    // A later reply may still confirm: a late answer to an earlier request
    // can come first.
    outcome = {HoldsSentSettings(reply, record) ? SetResult::Confirmed : SetResult::OtherSettings, reply};
    if (outcome.Result == SetResult::Confirmed) {
      loop.quit();
    }
  });
  cycle_.SendSetRequest(record);
  loop.exec();
  return outcome;
}

} // namespace tessaro::cli
