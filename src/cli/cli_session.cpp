#include "cli_session.h"

#include "cycle_log.h"
#include "network_settings.h"

#include <QEventLoop>

namespace tessaro::cli {

CliSession::CliSession() { cycle_.Start(); }

const FoundController* SearchResult::Find(const MacAddress& mac) const {
  const auto place = Places.find(mac);
  return place != Places.end() ? &Found[place->second] : nullptr;
}

SearchResult CliSession::Search(const SearchOptions& options) {
  ControllerStore store;
  const auto expected = [&] {
    return options.Expect > 0 && store.Found().size() >= static_cast<std::size_t>(options.Expect);
  };
  QEventLoop loop;
  QObject::connect(&cycle_, &RequestCycle::ReplyWindowEnded, &loop, &QEventLoop::quit);
  QObject::connect(&cycle_, &RequestCycle::ReplyAccepted, &loop, [&](const DiscoveryPacket& reply, unsigned adapter) {
    if (ClassifyPacket(reply) != PacketKind::SearchReply) {
      return;
    }
    const std::size_t notKept = store.RepliesNotKept();
    store.Add(reply, adapter);
    if (store.RepliesNotKept() > notKept) {
      qCDebug(CycleLog) << "not kept: the search holds" << MaxControllersKept << "controllers already";
    }
    if (expected()) {
      loop.quit();
    }
  });
  QObject::connect(&cycle_, &RequestCycle::CopyHeard, &loop, [&](const DiscoveryPacket& reply, unsigned adapter) {
    if (ClassifyPacket(reply) == PacketKind::SearchReply) {
      store.AddHeardThrough(reply, adapter);
    }
  });
  cycle_.SetReplyWindowMs(options.WaitMs);
  for (int round = 0; round < options.Rounds && !expected(); ++round) {
    cycle_.SendSearchRequest();
    loop.exec();
  }
  return {store.TakeFound(), store.Conflicts(), store.RepliesNotKept(), store.TakePlaces()};
}

SetOutcome CliSession::SetAndConfirm(const DiscoveryPacket& record, std::span<const unsigned> throughAdapters) {
  SetOutcome outcome;
  QEventLoop loop;
  QObject::connect(&cycle_, &RequestCycle::ReplyWindowEnded, &loop, &QEventLoop::quit);
  // Connected only now, and the cycle drops what was read before the request
  // went out: neither is an answer to it.
  const auto consider = [&](const DiscoveryPacket& reply, unsigned adapter) {
    const SetAnswer answer = AnswerToSet(reply, adapter, record, throughAdapters);
    if (outcome.Result == SetResult::Confirmed || answer == SetAnswer::None) {
      return;
    }
    // A later reply may still confirm: a late answer to an earlier request
    // can come first.
    outcome = {answer == SetAnswer::Confirms ? SetResult::Confirmed : SetResult::OtherSettings, reply};
    if (outcome.Result == SetResult::Confirmed) {
      loop.quit();
    }
  };
  // A copy may be the one that came in where the request went.
  QObject::connect(&cycle_, &RequestCycle::ReplyAccepted, &loop, consider);
  QObject::connect(&cycle_, &RequestCycle::CopyHeard, &loop, consider);
  cycle_.SendSetRequest(record, throughAdapters);
  loop.exec();
  return outcome;
}

} // namespace tessaro::cli
