#pragma once

// One run of the command line against the network: a search, then set
// requests confirmed by their set replies, on the shared request cycle.

#include "network_settings.h"
#include "request_cycle.h"

#include <array>
#include <cstdint>
#include <optional>

namespace tessaro::cli {

class CliSession {
public:
  // Opens port 50002 (throws the endpoint's error when it is taken).
  explicit CliSession(bool allInterfaces);

  // One search request and its whole reply window.
  void Search();

  const DeviceTable& Devices() const { return cycle_.Devices(); }
  std::optional<int> FindSlot(const std::array<std::uint8_t, 6>& mac) const;

  // Sends the slot's record with the settings written into it and waits for
  // the controller's set reply; false when the reply window ended without it.
  bool SetAndConfirm(int slot, const NetworkSettingsText& settings);

private:
  RequestCycle cycle_;
};

} // namespace tessaro::cli
