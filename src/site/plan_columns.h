#pragma once

// How a header row names a plan's columns: their own names, the captions of a
// list that find saved, the other names spreadsheets give them, and names
// close to them that are none of these.

#include "list_fields.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro {

// A plan's columns in their order without a header row.
extern const std::array<ListField, 6> PlanOrder;

// A plan column's own name (mac, mode, ip, mask, gateway, pjlink).
std::string_view PlanColumn(std::size_t k);

// The plan column a header cell names (its place in PlanOrder), in any case,
// with spaces, "-", "_" and brackets left out, or by another name.
std::optional<std::size_t> ColumnOf(const std::string& cell);

// The plan column a header cell that names none comes close to, which a
// plan refuses rather than ignore ("IP Adress", "dhcp" for the mode).
std::optional<std::size_t> NearColumnOf(const std::string& cell);

// The words of a header cell, in lower case; what is not a letter or a
// digit parts them.
std::vector<std::string> WordsOf(const std::string& cell);

} // namespace tessaro
