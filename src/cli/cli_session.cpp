#include "cli_session.h"

#include "network_settings.h"

#include <QEventLoop>

#include <algorithm>

namespace tessaro::cli {

CliSession::CliSession() { cycle_.Start(); }

SearchResult CliSession::Search(const SearchOptions& options) {
  ControllerStore store;
  const auto expected = [&] {
    return options.Expect > 0 && store.Records().size() >= static_cast<std::size_t>(options.Expect);
  };
  QEventLoop loop;
  QObject::connect(&cycle_, &RequestCycle::ReplyWindowEnded, &loop, &QEventLoop::quit);
  QObject::connect(&cycle_, &RequestCycle::ReplyAccepted, &loop, [&](const DiscoveryPacket& reply) {
    if (ClassifyPacket(reply) != PacketKind::SearchReply) {
      return;
    }
    store.Add(reply);
    if (expected()) {
      loop.quit();
    }
  });
  cycle_.SetReplyWindowMs(options.WaitMs);
  for (int round = 0; round < options.Rounds && !expected(); ++round) {
    cycle_.SendSearchRequest();
    loop.exec();
  }
  return {store.TakeRecords(), store.Conflicts(), store.RepliesNotKept()};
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
