// Reading a plan: the columns its header names, each row's cells, and a list
// that find saved read back as a plan.

#include "site_plan.h"

#include "address_text.h"
#include "csv.h"
#include "list_fields.h"
#include "plan_columns.h"
#include "record_text.h"
#include "saved_list.h"
#include "settings_faults.h"
#include "text_encoding.h"
#include "visible_text.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <map>

namespace tessaro {

namespace {

std::string AcceptedColumns() {
  std::string text = "the columns are mac (required)";
  for (std::size_t k = 1; k < PlanOrder.size(); ++k) {
    text += (k + 1 < PlanOrder.size() ? ", " : " and ") + std::string(PlanColumn(k));
  }
  return text + " (see tessaro2-cli apply --help for the other names they take)";
}

// A cell without the spaces a spreadsheet leaves around it.
std::string Trimmed(const std::string& cell) {
  const std::size_t first = cell.find_first_not_of(" \t");
  if (first == std::string::npos) {
    return {};
  }
  return cell.substr(first, cell.find_last_not_of(" \t") - first + 1);
}

std::string Lower(std::string text) {
  std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The names of a row's cells for a message: the header's own, or, without
// one, the plan's columns in their order.
std::string CellNames(const std::vector<std::string>& header) {
  std::string text;
  for (std::size_t c = 0; c < header.size(); ++c) {
    if (c > 0) {
      text += ',';
    }
    text += header[c];
  }
  return text;
}

} // namespace

const std::string& Cell(const PlanRow& row, SettingsField field) { return FieldOf(row, field); }

namespace {

using Plan = ReadResult<std::vector<PlanRow>>;
using PlanColumns = std::array<std::optional<std::size_t>, PlanOrder.size()>;

// A list that find saved, as a plan: each controller back to the settings it
// had; a blank cell keeps the controller's value, as in a plan.
Plan PlanOfSavedList(const std::string& text, std::vector<std::string>& ignored) {
  auto list = ParseSavedList(text, &ignored);
  if (list.Error) {
    return {{}, list.Error, std::move(list.More)};
  }
  std::vector<PlanRow> rows;
  for (const SavedController& saved : list.Value) {
    const NetworkSettingsText settings = SettingsText(ReadNetworkSettings(saved.Record));
    PlanRow row;
    row.Line = saved.Line;
    row.Mac = MacOf(saved.Record);
    row.Dhcp = settings.Dhcp;
    row.Listed = true;
    for (std::size_t f = 0; f < SettingsFields.size(); ++f) {
      const SettingsField field = SettingsFields[f];
      // A DHCP row's addresses too: the check refuses one that differs from
      // what its controller reports, which the row would drop.
      if (!saved.Blank[f]) {
        FieldOf(row, field) = Utf8(FieldOf(settings, field));
      }
    }
    rows.push_back(row);
  }
  if (rows.empty()) {
    return {{}, ReadError{1, "the list has no controllers"}};
  }
  return {rows, std::nullopt};
}

// A plan column's place in PlanOrder.
std::size_t PlaceOf(ListField field) {
  return static_cast<std::size_t>(std::ranges::find(PlanOrder, field) - PlanOrder.begin());
}

// A header cell refused, with what it could mean: "Gatway" (did you mean
// gateway?), "Address" (it could mean ip, gateway or pjlink).
std::string RefusedCell(const std::string& cell, const std::vector<ListField>& meant) {
  // Appended, as AppendListed explains.
  std::string text = Quoted(cell);
  if (meant.size() == 1) {
    text += " (did you mean ";
    text += NamesOf(meant.front()).PlanColumn;
    if (meant.front() == ListField::Dhcp) {
      text += ", which holds ";
      text += ModeWord(true);
      text += " or ";
      text += ModeWord(false);
    }
    text += "?)";
    return text;
  }
  std::string columns;
  for (std::size_t i = 0; i < meant.size(); ++i) {
    AppendListed(columns, NamesOf(meant[i]).PlanColumn, i + 1 < meant.size() ? ", " : " or ");
  }
  text += " (it could mean ";
  text += columns;
  text += ")";
  return text;
}

// The plan's columns a header row names; the fault when it names no setting
// at all (neither a header row nor a controller's row), names a column
// twice, has no mac, names a setting by a name that is none of its column's,
// or sets nothing. Other columns (a room, a note, the saved list's number or
// information, an old address: the technician's, not the plan's) are added
// to `ignored`.
std::optional<std::string> ReadHeader(const std::vector<std::string>& cells, PlanColumns& columns,
                                      std::vector<std::string>& ignored) {
  std::vector<HeaderCell> read;
  std::ranges::transform(cells, std::back_inserter(read), ReadHeaderCell);
  if (std::ranges::all_of(read, [](const HeaderCell& cell) { return cell.Fields.empty(); })) {
    return "the first row is neither a header row that names a plan's columns nor a controller's row (" +
           Quoted(cells[0]) + " is not a MAC address); " + AcceptedColumns();
  }
  columns = {};
  std::string refused;
  for (std::size_t c = 0; c < cells.size(); ++c) {
    if (read[c].Is == HeaderCell::Outcome::Refused) {
      AppendListed(refused, RefusedCell(cells[c], read[c].Fields));
      continue;
    }
    if (read[c].Is == HeaderCell::Outcome::Ignored) {
      if (!cells[c].empty()) {
        ignored.push_back(cells[c]);
      }
      continue;
    }
    const std::size_t column = PlaceOf(read[c].Fields.front());
    if (columns[column]) {
      return "columns " + Quoted(cells[*columns[column]]) + " and " + Quoted(cells[c]) + " both name the plan's " +
             std::string(PlanColumn(column)) + " column";
    }
    columns[column] = c;
  }
  if (!refused.empty()) {
    return "the header row names columns that are not a plan's: " + refused + "; " + AcceptedColumns();
  }
  if (!columns[PlaceOf(ListField::Mac)]) {
    return std::string("no column \"").append(NamesOf(ListField::Mac).PlanColumn).append("\" in the header row; ") +
           AcceptedColumns();
  }
  if (std::ranges::none_of(columns.begin() + 1, columns.end(), [](const auto& column) { return column.has_value(); })) {
    std::string names;
    for (const std::string& name : ignored) {
      AppendListed(names, Quoted(name));
    }
    std::string fault = "the plan sets nothing: its header row names no column to set";
    if (!names.empty()) {
      fault += " (it names " + names + ", which are not a plan's)";
    }
    return fault + "; " + AcceptedColumns();
  }
  return std::nullopt;
}

// A plan row of its cells in the plan's order; the fault when a cell is
// refused.
std::optional<std::string> ReadRow(const std::array<std::string, PlanOrder.size()>& cells, PlanRow& row) {
  for (std::size_t k = 0; k < PlanOrder.size(); ++k) {
    if (cells[k].find(OtherEncodingMark) != std::string::npos) {
      return std::string(PlanColumn(k)) + " \"" + VisibleText(cells[k]) +
             "\": not plain ASCII, and the file is not UTF-8 text, nor UTF-16 with a byte-order mark "
             "(save it as CSV UTF-8)";
    }
  }
  const auto cell = [&cells](ListField field) -> const std::string& { return cells[PlaceOf(field)]; };
  const auto mac = ParseMacText(cell(ListField::Mac));
  if (!mac) {
    return "not a MAC address: \"" + cell(ListField::Mac) + "\"";
  }
  row.Mac = *mac;
  if (const std::string mode = Lower(cell(ListField::Dhcp)); mode == ModeWord(true)) {
    row.Dhcp = true;
  } else if (mode == ModeWord(false)) {
    row.Dhcp = false;
  } else if (!cell(ListField::Dhcp).empty()) {
    return std::string("mode must be ")
        .append(ModeWord(true))
        .append(", ")
        .append(ModeWord(false))
        .append(" or empty, not \"")
        .append(cell(ListField::Dhcp))
        .append("\"");
  }
  for (SettingsField field : SettingsFields) {
    const std::string& text = FieldOf(row, field) = cell(ListFieldOf(field));
    if (!text.empty() && !IsValidIpText(Utf16(text))) {
      return FieldName(field) + " \"" + text + "\": " + AddressTextFault(text);
    }
  }
  return std::nullopt;
}

// A row's cells under the header's columns (`header`: its cells), as a plan
// row; its fault, if it has one. A row at fault keeps its MAC in `macLines`
// too, so that a second row for it is named in the same run.
std::optional<std::string> ReadCells(const std::vector<std::string>& cells, const std::vector<std::string>& header,
                                     const PlanColumns& columns, std::map<MacAddress, int>& macLines, PlanRow& row) {
  if (cells.size() != header.size()) {
    return "expected " + std::to_string(header.size()) + " cells (" + VisibleText(CellNames(header)) + "), found " +
           std::to_string(cells.size());
  }
  std::array<std::string, PlanOrder.size()> named;
  for (std::size_t k = 0; k < named.size(); ++k) {
    named[k] = columns[k] ? cells[*columns[k]] : std::string();
  }
  auto fault = ReadRow(named, row);
  const std::string& macCell = named[PlaceOf(ListField::Mac)];
  if (const auto mac = ParseMacText(macCell)) {
    if (const auto [it, added] = macLines.emplace(*mac, row.Line); !added && !fault) {
      fault = macCell + " is already planned on line " + std::to_string(it->second);
    }
  }
  return fault;
}

// A plan's rows; every row at fault is named, each on its line.
Plan PlanOfRows(const std::string& text, std::vector<std::string>& ignored) {
  Plan plan;
  std::map<MacAddress, int> macLines;
  CsvLineReader lines(text);
  std::string line;
  auto refuse = [&](std::string message) {
    return Plan{{}, ReadError{std::max(lines.Number(), 1), std::move(message)}};
  };
  // Without a header row the cells are in the plan's order; with one, the
  // header names them, in any order and any case.
  PlanColumns columns;
  std::vector<std::string> header;
  for (std::size_t k = 0; k < PlanOrder.size(); ++k) {
    columns[k] = k;
    header.emplace_back(PlanColumn(k));
  }
  bool rowSeen = false;
  while (lines.Next(line)) {
    if (line.find_first_not_of(" \t") == std::string::npos || line[0] == '#') {
      continue;
    }
    std::vector<std::string> cells;
    if (!lines.Split(line, cells)) {
      return refuse("a quote is not closed");
    }
    std::ranges::transform(cells, cells.begin(), Trimmed);
    // The empty rows a spreadsheet leaves below the last one (";;;;;").
    if (std::ranges::all_of(cells, &std::string::empty)) {
      continue;
    }
    const bool first = !rowSeen;
    rowSeen = true;
    // A first row that is no controller's row is the header.
    if (first && !ParseMacText(cells[0])) {
      if (auto headerFault = ReadHeader(cells, columns, ignored)) {
        return refuse(*std::move(headerFault));
      }
      header = cells;
      continue;
    }
    PlanRow row;
    row.Line = lines.Number();
    if (auto fault = ReadCells(cells, header, columns, macLines, row)) {
      plan.Fault({row.Line, *std::move(fault)});
    } else {
      plan.Value.push_back(row);
    }
  }
  if (plan.Error) {
    plan.Value.clear();
    return plan;
  }
  if (plan.Value.empty() && WithoutByteOrderMark(text).find_first_not_of(" \t\r\n") != std::string::npos) {
    return refuse("the plan has no rows");
  }
  return plan;
}

} // namespace

ReadResult<std::vector<PlanRow>> ParsePlan(const std::string& text, std::vector<std::string>* ignoredColumns) {
  std::vector<std::string> ignored;
  Plan plan = IsSavedList(text) ? PlanOfSavedList(text, ignored) : PlanOfRows(text, ignored);
  if (ignoredColumns != nullptr) {
    *ignoredColumns = std::move(ignored);
  }
  return plan;
}

} // namespace tessaro
