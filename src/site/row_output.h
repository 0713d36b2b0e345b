#pragma once

// The found controllers as text for a terminal or a file: an aligned table,
// CSV (RFC 4180, guarded against spreadsheet formulas) or JSON.

#include "device_row.h"
#include "discovery_packet.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QJsonDocument;

namespace tessaro {

enum class OutputFormat { Table, Csv, Json };

std::optional<OutputFormat> ParseOutputFormat(std::string_view text);

// A controller's record, its place in the list (from 0), and the adapters of
// this PC it was heard through ("name address/prefix"; none when unknown).
struct NumberedRecord {
  int Index;
  DiscoveryPacket Record;
  std::vector<std::string> Adapters = {};
};

// Table and CSV: rows as the window's list shows them, but with control
// characters written as visible escapes (see VisibleText), and, when any
// controller's adapters are known, a last column "Adapter" with them. JSON:
// one object per controller, from the record's fields, with "adapters" then.
std::string RenderRows(const std::vector<NumberedRecord>& records, OutputFormat format);

// A JSON document as the command line writes it: indented, with DEL and the
// C1 controls inside its strings escaped as well, since a terminal obeys them.
std::string JsonText(const QJsonDocument& document);

} // namespace tessaro
