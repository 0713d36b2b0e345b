#pragma once

// How a header row names a plan's columns. A cell that names a setting is
// one of the plan's columns (its name, the saved list's caption or another
// name of the field table's) or refused; only a cell that names no setting,
// something else of it ("Projector name") or what is there now ("Old IP")
// is the technician's, passed over.

#include "list_fields.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro {

// A plan's columns in their order without a header row.
extern const std::array<ListField, 6> PlanOrder;

// A plan column's own name (mac, mode, ip, mask, gateway, pjlink).
std::string_view PlanColumn(std::size_t k);

// What a plan makes of one header cell, compared in any case, with
// full-width letters and digits as their plain forms, and with spaces, "-",
// "_", "・" and brackets left out.
struct HeaderCell {
  enum class Outcome { Taken, Refused, Ignored };
  Outcome Is = Outcome::Ignored;
  // Taken: its column. Refused: what it could mean, in the plan's order.
  // Ignored: the settings it names all the same ("Old IP": ip), or none.
  std::vector<ListField> Fields;
};
HeaderCell ReadHeaderCell(const std::string& cell);

// For a help text, lines wrapped before `width` characters: the other names
// of each plan column ("  ip       New IP, ..."), and the words that name a
// setting.
std::string PlanAliasLines(std::size_t width);
std::string PlanWordLines(std::size_t width);

} // namespace tessaro
