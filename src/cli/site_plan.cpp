/*
 * Turns the text of a plan into rows in one pass from top to bottom, stopping at the first line it
 * refuses. ParsePlan reads a line, SplitCsvLine cuts it into cells, and the cells fill a PlanRow.
 * Two maps hold the line where each MAC and each static IP address was planned, so that a repeat
 * can name the earlier line. A refusal and a plan without rows both return an empty vector:
 * `error` tells them apart, and as success does not clear it, it must come in empty.
 */
#include "site_plan.h"

#include "address_text.h"

#include <algorithm>
#include <map>
#include <sstream>

namespace tessaro::cli {

bool SplitCsvLine(const std::string& line, std::vector<std::string>& cells) {
  // Even an empty line has one cell, so back() and the caller's cells[0] are valid; a,,b gives
  // "a", "" and "b".
  cells.assign(1, "");
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      // A doubled quote inside quotes stands for one: "a""b" reads as a"b. Skipping the second
      // keeps it from closing the cell.
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        cells.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        cells.back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      cells.emplace_back();
    } else {
      cells.back() += c;
    }
  }
  return !quoted;
}

std::vector<PlanRow> ParsePlan(const std::string& text, std::optional<PlanError>& error) {
  std::vector<PlanRow> rows;
  std::map<std::array<std::uint8_t, 6>, int> macLines;
  std::map<std::uint32_t, int> staticIpLines;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  auto refuse = [&](std::string message) {
    error = PlanError{number, std::move(message)};
    return std::vector<PlanRow>{};
  };
  while (std::getline(lines, line)) {
    // Counted before anything is skipped, so messages give the line as an editor shows it.
    ++number;
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    if (line.find_first_not_of(" \t") == std::string::npos || line[0] == '#') {
      continue;
    }
    std::vector<std::string> cells;
    if (!SplitCsvLine(line, cells)) {
      return refuse("a quote is not closed");
    }
    // A header is skipped until the first row is kept; after that, "mac" is refused as a malformed
    // row.
    if (rows.empty() && cells[0] == "mac") {
      continue;
    }
    if (cells.size() != 6) {
      return refuse("expected 6 cells (mac,mode,ip,mask,gateway,pjlink), found " + std::to_string(cells.size()));
    }
    PlanRow row;
    row.Line = number;
    const auto mac = ParseMacText(cells[0]);
    if (!mac || mac->size() != 6) {
      return refuse("not a MAC address: " + cells[0]);
    }
    std::copy(mac->begin(), mac->end(), row.Mac.begin());
    if (cells[1] == "dhcp") {
      row.Dhcp = true;
    } else if (cells[1] == "static") {
      row.Dhcp = false;
    } else if (!cells[1].empty()) {
      return refuse("mode must be dhcp, static or empty, not " + cells[1]);
    }
    row.Ip = cells[2];
    row.Mask = cells[3];
    row.Gateway = cells[4];
    row.PJLink = cells[5];
    if (const auto [it, added] = macLines.emplace(row.Mac, number); !added) {
      return refuse(cells[0] + " is already planned on line " + std::to_string(it->second));
    }
    const std::u16string ip(row.Ip.begin(), row.Ip.end());
    // An empty mode holds no value and does not equal false, so only rows that say static are
    // compared here.
    if (row.Dhcp == false && !row.Ip.empty() && IsValidIpText(ip)) {
      if (const auto [it, added] = staticIpLines.emplace(IpTextToValue(ip), number); !added) {
        return refuse("IP address " + row.Ip + " is already planned on line " + std::to_string(it->second));
      }
    }
    rows.push_back(row);
  }
  return rows;
}

} // namespace tessaro::cli
