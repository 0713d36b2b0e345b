#pragma once

// A site plan: which controller gets which settings, one CSV row each:
// mac,mode,ip,mask,gateway,pjlink. An empty cell keeps the current value.

#include "adapter.h"
#include "discovery_packet.h"
#include "list_fields.h"
#include "network_settings.h"
#include "read_result.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace tessaro {

struct PlanRow {
  int Line = 0;
  MacAddress Mac{};
  std::optional<bool> Dhcp; // empty mode: as it is
  std::string Ip, Mask, Gateway, PJLink;
  // A saved list's row: a DHCP row's addresses are the lease it listed.
  bool Listed = false;
};

// Parses the whole plan or refuses it whole. A list that find saved (CSV or
// JSON) is a plan too: each controller to its mode and addresses as listed,
// other columns ignored. Otherwise a header row, when there is one, names the
// columns in any case, with or without spaces, "-" and "_" (the saved list's
// captions too); other columns are ignored and their names added to
// `ignoredColumns`. Cells are taken without the spaces around them, and the
// mode in any case. Refused: a header with a repeated column or without mac,
// a malformed row, an address cell that is not an address text, two rows for
// one MAC, and no rows in a text that is not empty. A UTF-8 byte-order mark,
// blank lines, rows of empty cells and lines starting with "#" are skipped.
ReadResult<std::vector<PlanRow>> ParsePlan(const std::string& text, std::vector<std::string>* ignoredColumns = nullptr);

// The plan row's cell for a field ("" when empty).
const std::string& Cell(const PlanRow& row, SettingsField field);

// What one row will do: the record to send, or nothing when its controller
// did not answer the search.
struct PlannedChange {
  std::optional<DiscoveryPacket> Record;
};

// Why a plan is refused: the row, and the field and value at fault.
struct PlanRefusal {
  std::size_t Row = 0;
  SettingsField Field = SettingsField::Ip;
  std::string Value;
  bool Current = false; // the value is the controller's own, the cell was empty
  std::string Reason;
};

// The refusal as a message: the field under its label (a plan's column or a
// command-line option), the value, and why.
std::string RefusalText(const PlanRefusal& refusal, const std::string& label);

struct PlanCheck {
  std::vector<PlannedChange> Changes; // one per row, when not refused
  // Per row: the rows whose controllers hold, now, the IP address it ends
  // at; it may be sent only once each of them has moved away.
  std::vector<std::vector<std::size_t>> HeldBy;
  // Every row refused, once each with the first rule it breaks, in row
  // order; none when the plan passes.
  std::vector<PlanRefusal> Refusals;
};

// Holds every row against the controllers a search found (empty cells take
// the controller's current values): each row's settings pass the settings
// rule; no row gives a controller that ends on DHCP addresses other than
// those it reports (they would be dropped; a saved list's DHCP row lists its
// lease then, which counts only where the controller is on DHCP now); no
// two rows end static with one IP address, and none ends at the IP address
// of a
// found controller that the plan leaves alone; and, with every controller as
// the plan leaves it, no static IP is another's IP, gateway or PJLink address
// and no PJLink address is another's IP. Rows that wait for each other's
// addresses in a ring (a swap) are refused: one of them would have to take
// an address another still holds.
//
// Where a search knows through which adapters of this PC each controller was
// heard, controllers heard through no common adapter stand on different
// segments and none of this holds between them; and no static IP is an
// address of this PC (`thisPc`, every address one entry).
PlanCheck CheckPlan(const std::vector<PlanRow>& rows, std::span<const FoundController> found,
                    std::span<const Adapter> thisPc = {});

} // namespace tessaro
