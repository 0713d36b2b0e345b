#include "cli_session.h"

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

void CliSession::Search() {
  QEventLoop loop;
  QObject::connect(&cycle_, &RequestCycle::ReplyWindowEnded, &loop, &QEventLoop::quit);
  cycle_.ClearDevices();
  cycle_.SendSearchRequest();
  loop.exec();
}

std::optional<int> CliSession::FindSlot(const std::array<std::uint8_t, 6>& mac) const {
  for (int i = 0; i < Devices().DeviceCount(); ++i) {
    if (std::ranges::equal(MacBytes(Devices().Slot(i)), mac)) {
      return i;
    }
  }
  return std::nullopt;
}

bool CliSession::SetAndConfirm(int slot, const NetworkSettingsText& settings) {
  DiscoveryPacket record = Devices().Slot(slot);
  WriteNetworkSettings(record, settings);
  // The set reply replaces the first slot with this MAC, which is this one.
  const auto confirmed = [this, slot] { return Devices().Slot(slot)[CommandOffset] == CmdSetNetwork; };
  QEventLoop loop;
  QObject::connect(&cycle_, &RequestCycle::ReplyWindowEnded, &loop, &QEventLoop::quit);
  QObject::connect(&cycle_, &RequestCycle::DeviceListChanged, &loop, [&] {
    if (confirmed()) {
      loop.quit();
    }
  });
  cycle_.SendSetRequest(record);
  loop.exec();
  return confirmed();
}

} // namespace tessaro::cli
