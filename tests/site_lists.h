#pragma once

// A list as large as a search keeps, for the tests of the site's files and of
// the command line that read it back.

#include "controller_store.h"
#include "discovery_packet.h"
#include "network_settings.h"
#include "row_output.h"

#include <array>
#include <cstdint>
#include <vector>

namespace tessaro::test {

// As many controllers as a search keeps, as find lists them, heard through
// one adapter: 10.0.0.1 and on, /8, each with a projector of its own.
inline std::vector<NumberedRecord> EveryControllerASearchKeeps() {
  std::vector<NumberedRecord> records;
  records.reserve(MaxControllersKept);
  for (std::uint32_t i = 0; i < MaxControllersKept; ++i) {
    const std::array<std::uint8_t, MacSize> mac{
        2, 0, 0, 0, static_cast<std::uint8_t>(i >> 8), static_cast<std::uint8_t>(i & 0xFF)};
    records.push_back({static_cast<int>(i),
                       ReportedRecord(mac, {false, 0x0A000001 + i, 0xFF000000, 0x0AFFFFFE, 0x0B000000 + i}),
                       {"Ethernet 10.255.255.1/8"}});
  }
  return records;
}

} // namespace tessaro::test
