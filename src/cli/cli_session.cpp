#include "cli_session.h"

#include "network_settings.h"
#include "socket_platform.h"

#include <QEventLoop>

#include <algorithm>

namespace tessaro::cli {

CliSession::CliSession(bool allInterfaces) {
  if (allInterfaces) {
    std::vector<std::string> hosts;
    for (std::uint32_t address : net::DirectedBroadcastAddresses()) {
      hosts.push_back(std::to_string(address >> 24) + "." + std::to_string(address >> 16 & 0xFF) + "." +
                      std::to_string(address >> 8 & 0xFF) + "." + std::to_string(address & 0xFF));
    }
    cycle_.SetExtraDestinations(std::move(hosts));
  }
  cycle_.Start();
}

std::vector<DiscoveryPacket> CliSession::Search() {
  QEventLoop loop;
  QObject::connect(&cycle_, &RequestCycle::ReplyWindowEnded, &loop, &QEventLoop::quit);
  cycle_.ClearDevices();
  cycle_.SendSearchRequest();
  loop.exec();
  std::vector<DiscoveryPacket> found;
  found.reserve(static_cast<std::size_t>(cycle_.Devices().DeviceCount()));
  for (int i = 0; i < cycle_.Devices().DeviceCount(); ++i) {
    found.push_back(cycle_.Devices().Slot(i));
  }
  return found;
}

SetOutcome CliSession::SetAndConfirm(const DiscoveryPacket& record) {
  SetOutcome outcome;
  QEventLoop loop;
  QObject::connect(&cycle_, &RequestCycle::ReplyWindowEnded, &loop, &QEventLoop::quit);
  // Connected only now: what arrived before the request is not an answer to it.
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
