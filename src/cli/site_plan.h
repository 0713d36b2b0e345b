#pragma once

// A site plan: which controller gets which settings, one CSV row each:
// mac,mode,ip,mask,gateway,pjlink. An empty cell keeps the current value.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessaro::cli {

struct PlanRow {
  int Line = 0;
  std::array<std::uint8_t, 6> Mac{};
  std::optional<bool> Dhcp; // empty mode: as it is
  std::string Ip, Mask, Gateway, PJLink;
};

struct PlanError {
  int Line;
  std::string Message;
};

// Parses the whole plan or refuses it whole: a malformed row, two rows for
// one MAC, or two static rows with the same IP address. Blank lines, lines
// starting with "#" and a header row starting with "mac" are skipped.
std::vector<PlanRow> ParsePlan(const std::string& text, std::optional<PlanError>& error);

// Splits one CSV line (RFC 4180 quotes); false when a quote is not closed.
bool SplitCsvLine(const std::string& line, std::vector<std::string>& cells);

} // namespace tessaro::cli
