#pragma once

// The found controllers as text for a terminal or a file: an aligned table,
// CSV (RFC 4180, guarded against spreadsheet formulas) or JSON.

#include "device_row.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro::cli {

enum class OutputFormat { Table, Csv, Json };

std::optional<OutputFormat> ParseOutputFormat(std::string_view text);

// Rows exactly as the window's list shows them, except that table and CSV
// write control characters as visible escapes (see VisibleText).
std::string RenderRows(const std::vector<DeviceRow>& rows, OutputFormat format);

// One CSV cell: quoted where needed; a cell that a spreadsheet would take for
// a formula (=, +, -, @, a tab or a CR first) gets a leading apostrophe.
std::string CsvCell(std::string_view text);

// UTF-8 of a row cell (code points as they are, Latin-1 included).
std::string Utf8(const std::u16string& text);

} // namespace tessaro::cli
