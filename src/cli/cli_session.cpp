#include "cli_session.h"

#include "cycle_log.h"
#include "network_settings.h"

#include <QEventLoop>

#include <exception>

namespace tessaro::cli {

namespace {

// Runs a loop whose handlers may throw (out of memory under a flood): the
// endpoint drops a handler's error and delivers on, so a reply lost would go
// unsaid; a handler's error is carried out of the loop and thrown here, where
// the command reports it.
class GuardedLoop {
public:
  template <class Handler> auto Guard(Handler handler) {
    return [this, handler](const auto&... arguments) {
      try {
        handler(arguments...);
      } catch (...) {
        failure_ = std::current_exception();
        loop_.quit();
      }
    };
  }
  void Quit() { loop_.quit(); }
  QEventLoop& Loop() { return loop_; }
  void Exec() {
    loop_.exec();
    if (failure_) {
      std::rethrow_exception(failure_);
    }
  }

private:
  QEventLoop loop_;
  std::exception_ptr failure_;
};

} // namespace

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
  GuardedLoop loop;
  QObject::connect(&cycle_, &RequestCycle::ReplyWindowEnded, &loop.Loop(), &QEventLoop::quit);
  QObject::connect(&cycle_, &RequestCycle::ReplyAccepted, &loop.Loop(),
                   loop.Guard([&](const DiscoveryPacket& reply, unsigned adapter) {
                     if (ClassifyPacket(reply) != PacketKind::SearchReply) {
                       return;
                     }
                     const std::size_t notKept = store.RepliesNotKept();
                     store.Add(reply, adapter);
                     if (store.RepliesNotKept() > notKept) {
                       qCDebug(CycleLog) << "not kept: the search holds" << MaxControllersKept << "controllers already";
                     }
                     if (expected()) {
                       loop.Quit();
                     }
                   }));
  QObject::connect(&cycle_, &RequestCycle::CopyHeard, &loop.Loop(),
                   loop.Guard([&](const DiscoveryPacket& reply, unsigned adapter) {
                     if (ClassifyPacket(reply) == PacketKind::SearchReply) {
                       store.AddHeardThrough(reply, adapter);
                     }
                   }));
  cycle_.SetReplyWindowMs(options.WaitMs);
  for (int round = 0; round < options.Rounds && !expected(); ++round) {
    cycle_.SendSearchRequest();
    loop.Exec();
  }
  return {store.TakeFound(), store.Conflicts(), store.RepliesNotKept(), store.TakePlaces()};
}

SetOutcome CliSession::SetAndConfirm(const DiscoveryPacket& record, std::span<const unsigned> heardThrough) {
  SetOutcome outcome;
  GuardedLoop loop;
  QObject::connect(&cycle_, &RequestCycle::ReplyWindowEnded, &loop.Loop(), &QEventLoop::quit);
  // Connected only now, and the cycle drops what was read before the request
  // went out: neither is an answer to it.
  const auto consider = [&](const DiscoveryPacket& reply, unsigned adapter) {
    const SetAnswer answer = AnswerToSet(reply, adapter, record, heardThrough);
    if (outcome.Result == SetResult::Confirmed || answer == SetAnswer::None) {
      return;
    }
    // A later reply may still confirm: a late answer to an earlier request
    // can come first.
    outcome = {answer == SetAnswer::Confirms ? SetResult::Confirmed : SetResult::OtherSettings, reply};
    if (outcome.Result == SetResult::Confirmed) {
      loop.Quit();
    }
  };
  // A copy may be the one that came in where the request went.
  QObject::connect(&cycle_, &RequestCycle::ReplyAccepted, &loop.Loop(), loop.Guard(consider));
  QObject::connect(&cycle_, &RequestCycle::CopyHeard, &loop.Loop(), loop.Guard(consider));
  cycle_.SendSetRequest(record, heardThrough);
  loop.Exec();
  return outcome;
}

} // namespace tessaro::cli
