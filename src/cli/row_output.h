#pragma once

// The found controllers as text for a terminal or a file: an aligned table,
// CSV (RFC 4180, guarded against spreadsheet formulas) or JSON.

#include "device_row.h"
#include "discovery_packet.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro::cli {

enum class OutputFormat { Table, Csv, Json };

std::optional<OutputFormat> ParseOutputFormat(std::string_view text);

// A controller's record and its place in the list (from 0).
struct NumberedRecord {
  int Index;
  DiscoveryPacket Record;
};

// Table and CSV: rows as the window's list shows them, but with control
// characters written as visible escapes (see VisibleText). JSON: one object
// per controller, from the record's fields.
std::string RenderRows(const std::vector<NumberedRecord>& records, OutputFormat format);

} // namespace tessaro::cli
