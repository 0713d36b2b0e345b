#pragma once

// A list of controllers that find saved (its CSV or JSON), read back for
// check, diff and apply.

#include "discovery_packet.h"
#include "read_result.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace tessaro {

struct SavedController {
  int Line = 0;             // CSV line, or JSON element from 1
  DiscoveryPacket Record{}; // search reply with MAC, addresses and DHCP; the rest zero
  std::string Info;         // the information text, a CSV cell's escapes read back
  // The adapters it was heard through, as listed; none where the list has no
  // Adapter column.
  std::vector<std::string> Adapters;
  // Per address (IP, mask, gateway, PJLink): its cell was left empty. The
  // record holds 0.0.0.0 there; read as a plan, an empty cell keeps the
  // controller's value, as a plan's does, and 0.0.0.0 written out clears it.
  std::array<bool, 4> Blank{};
};

// True when the text is find's CSV (its header row) or JSON (an array).
bool IsSavedList(const std::string& text);

// Reads the whole list or refuses it whole, naming every row at fault: a
// missing column or field, a value that is not a MAC or an address text, or a
// MAC listed twice. Columns a technician added are read past, their names
// added to `ignored`.
ReadResult<std::vector<SavedController>> ParseSavedList(const std::string& text,
                                                        std::vector<std::string>* ignored = nullptr);

} // namespace tessaro
