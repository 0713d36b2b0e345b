#include "saved_list.h"

#include "address_text.h"
#include "csv.h"
#include "list_fields.h"
#include "network_settings.h"
#include "plan_columns.h"
#include "record_text.h"
#include "row_output.h"
#include "text_encoding.h"
#include "visible_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <string_view>

namespace tessaro {
namespace {

using SavedList = ReadResult<std::vector<SavedController>>;

SavedList Refused(int line, std::string message) { return {{}, ReadError{line, std::move(message)}}; }

// Builds one controller from its texts; the fault, if there is one.
std::optional<std::string> Fill(SavedController& saved, const std::string& mac,
                                const std::array<std::string, 4>& addresses, bool dhcp) {
  const auto bytes = ParseMacText(mac);
  if (!bytes) {
    return "not a MAC address: \"" + mac + "\"";
  }
  NetworkSettings settings{dhcp};
  for (std::size_t i = 0; i < SettingsFields.size(); ++i) {
    const auto value = ParseIpv4Text(Utf16(addresses[i]));
    if (!value) {
      return std::string(NamesOf(ListFieldOf(SettingsFields[i])).Key) + " \"" + addresses[i] + "\" is not an address";
    }
    FieldOf(settings, SettingsFields[i]) = *value;
  }
  saved.Record = ReportedRecord(*bytes, settings);
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    saved.Blank[i] = addresses[i].empty();
  }
  return std::nullopt;
}

// A CSV cell guarded against spreadsheet formulas, as it was before.
std::string Unguarded(const std::string& cell) {
  const bool guarded = cell.size() > 1 && cell[0] == '\'' && GuardedStarts.find(cell[1]) != std::string_view::npos;
  return guarded ? cell.substr(1) : cell;
}

// An Adapter cell's adapters, as find and the window join and escape them.
std::vector<std::string> AdaptersListed(const std::string& cell) {
  std::vector<std::string> adapters;
  std::size_t start = 0;
  while (start < cell.size()) {
    const std::size_t end = std::min(cell.find(", ", start), cell.size());
    adapters.push_back(UnescapedText(cell.substr(start, end - start)));
    start = end + 2;
  }
  return adapters;
}

std::string CaptionText(ListField field) { return Utf8(NamesOf(field).Caption); }

// The field a header cell names by its caption, in any case.
std::optional<ListField> SavedColumnOf(const std::string& cell) {
  const QString name = QString::fromStdString(cell).trimmed();
  for (const ListFieldNames& field : ListFields) {
    if (name.compare(QString::fromStdU16String(std::u16string(field.Caption)), Qt::CaseInsensitive) == 0) {
      return field.Field;
    }
  }
  return std::nullopt;
}

std::string AcceptedSavedColumns() {
  std::string text = "the columns of a saved list are";
  for (const ListFieldNames& field : ListFields) {
    text += (field.Field == ListFields.front().Field ? " " : ", ") + CaptionText(field.Field);
  }
  return text;
}

using SavedColumns = std::map<ListField, std::size_t>;

// The columns a header row names; why it is refused, if it is.
std::optional<std::string> ReadSavedHeader(const std::vector<std::string>& cells, SavedColumns& columns,
                                           std::vector<std::string>* ignored) {
  for (std::size_t c = 0; c < cells.size(); ++c) {
    const auto column = SavedColumnOf(cells[c]);
    // A column the technician added (a room, a note) is theirs; one that a
    // plan would set from ("New IP") sets nothing here, so it is no column to
    // pass over in silence.
    if (!column) {
      if (ReadHeaderCell(cells[c]).Is != HeaderCell::Outcome::Ignored) {
        return "column " + Quoted(cells[c]) + " in a saved list: a list is read by its own columns (" +
               CaptionText(ListField::Ip) +
               ", ...), so what this one holds would count for nothing; "
               "edit those, or write a plan (see tessaro2-cli apply --help)";
      }
      if (ignored != nullptr && !cells[c].empty()) {
        ignored->push_back(cells[c]);
      }
      continue;
    }
    if (!columns.emplace(*column, c).second) {
      return "column \"" + CaptionText(*column) + "\" is named twice in the header row";
    }
  }
  for (const ListField required : PlanOrder) { // what a plan row has, a saved row must have
    if (columns.count(required) == 0) {
      return "no column \"" + CaptionText(required) + "\" in the header row; " + AcceptedSavedColumns();
    }
  }
  return std::nullopt;
}

// One controller of a row under the header's columns; the row's fault, if it
// has one.
std::optional<std::string> ReadSavedRow(const std::vector<std::string>& cells, std::size_t width,
                                        const SavedColumns& columns, SavedController& saved) {
  // A row that ends early would read as 0.0.0.0 and erase addresses.
  if (cells.size() != width) {
    return "expected " + std::to_string(width) + " cells as the header row has, found " + std::to_string(cells.size());
  }
  const auto cell = [&](ListField field) -> std::string { return cells[columns.at(field)]; };
  std::array<std::string, 4> addresses;
  for (std::size_t i = 0; i < SettingsFields.size(); ++i) {
    addresses[i] = cell(ListFieldOf(SettingsFields[i]));
  }
  const std::string dhcp = cell(ListField::Dhcp);
  const bool dhcpOn = Utf16(dhcp) == DhcpCellOn;
  if (!dhcpOn && Utf16(dhcp) != DhcpCellOff && !dhcp.empty()) {
    return CaptionText(ListField::Dhcp) + " must be " + Utf8(DhcpCellOn) + " or empty, not \"" + dhcp + "\"";
  }
  if (auto fault = Fill(saved, cell(ListField::Mac), addresses, dhcpOn)) {
    return fault;
  }
  saved.Info = columns.count(ListField::Info) != 0 ? UnescapedText(Unguarded(cell(ListField::Info))) : std::string();
  if (columns.count(ListField::Adapter) != 0) {
    saved.Adapters = AdaptersListed(cell(ListField::Adapter));
  }
  return std::nullopt;
}

SavedList ParseCsv(const std::string& text, std::vector<std::string>* ignored) {
  SavedList list;
  CsvLineReader lines(text);
  std::string line;
  SavedColumns columns;
  std::size_t width = 0;
  const auto here = [&lines] { return std::max(lines.Number(), 1); };
  while (lines.Next(line)) {
    if (line.empty()) {
      continue;
    }
    std::vector<std::string> cells;
    if (!lines.Split(line, cells)) {
      return Refused(here(), "a quote is not closed");
    }
    if (columns.empty()) {
      if (auto refusal = ReadSavedHeader(cells, columns, ignored)) {
        return Refused(here(), *std::move(refusal));
      }
      width = cells.size();
      continue;
    }
    // A row at fault is named and the reading goes on, so that every one is.
    SavedController saved;
    saved.Line = lines.Number();
    if (auto fault = ReadSavedRow(cells, width, columns, saved)) {
      list.Fault({here(), *std::move(fault)});
    } else {
      list.Value.push_back(std::move(saved));
    }
  }
  if (columns.empty()) {
    return Refused(here(), "no header row");
  }
  if (list.Error) {
    list.Value.clear();
  }
  return list;
}

SavedList ParseJson(const std::string& text) {
  QJsonParseError parse{};
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(WithoutByteOrderMark(text)), &parse);
  if (parse.error != QJsonParseError::NoError || !document.isArray()) {
    return Refused(1, parse.error != QJsonParseError::NoError ? "not JSON: " + parse.errorString().toStdString() +
                                                                    " at byte " + std::to_string(parse.offset)
                                                              : "not a JSON array of controllers");
  }
  std::vector<SavedController> list;
  const QJsonArray array = document.array();
  for (qsizetype i = 0; i < array.size(); ++i) {
    const int number = static_cast<int>(i + 1);
    auto refuse = [&](std::string message) {
      return Refused(number, "controller " + std::to_string(number) + ": " + std::move(message));
    };
    const QJsonObject object = array[i].toObject();
    const auto value = [&object](ListField field) { return object.value(QString::fromUtf8(NamesOf(field).Key)); };
    for (const ListField field : PlanOrder) {
      if (field != ListField::Dhcp && !value(field).isString()) {
        return refuse("no text \"" + std::string(NamesOf(field).Key) + "\"");
      }
    }
    if (!value(ListField::Dhcp).isBool()) {
      return refuse("no true or false \"" + std::string(NamesOf(ListField::Dhcp).Key) + "\"");
    }
    SavedController saved;
    saved.Line = number;
    std::array<std::string, 4> addresses;
    for (std::size_t f = 0; f < SettingsFields.size(); ++f) {
      addresses[f] = value(ListFieldOf(SettingsFields[f])).toString().toStdString();
    }
    if (auto fault =
            Fill(saved, value(ListField::Mac).toString().toStdString(), addresses, value(ListField::Dhcp).toBool())) {
      return refuse(*std::move(fault));
    }
    saved.Info = value(ListField::Info).toString().toStdString();
    for (const QJsonValue adapter : value(ListField::Adapter).toArray()) {
      saved.Adapters.push_back(adapter.toString().toStdString());
    }
    list.push_back(saved);
  }
  return {list, std::nullopt};
}

} // namespace

bool IsSavedList(const std::string& text) {
  const std::string body = WithoutByteOrderMark(text);
  const std::size_t first = body.find_first_not_of(" \t\r\n");
  if (first != std::string::npos && body[first] == '[') {
    return true;
  }
  // find's CSV, quoted or not, in any case: its header names "MAC Address"
  // and "DHCP" (a spreadsheet's plan names a mode, if anything). Read as a
  // plan, its DHCP column would be lost, so a list with a column added is
  // still read as a saved list.
  CsvLineReader lines(body);
  std::string line;
  std::vector<std::string> cells;
  while (lines.Next(line)) {
    if (!line.empty()) {
      const auto names = [&cells](ListField field) {
        return std::ranges::any_of(cells, [field](const std::string& cell) { return SavedColumnOf(cell) == field; });
      };
      return lines.Split(line, cells) && names(ListField::Mac) && names(ListField::Dhcp);
    }
  }
  return false;
}

ReadResult<std::vector<SavedController>> ParseSavedList(const std::string& text, std::vector<std::string>* ignored) {
  const std::string body = WithoutByteOrderMark(text);
  const std::size_t first = body.find_first_not_of(" \t\r\n");
  SavedList list = first != std::string::npos && body[first] == '[' ? ParseJson(body) : ParseCsv(body, ignored);
  std::map<MacAddress, int> lines;
  SavedList twice;
  for (const SavedController& saved : list.Value) {
    if (const auto [it, added] = lines.emplace(MacOf(saved.Record), saved.Line); !added) {
      twice.Fault({saved.Line, Utf8(FormatMac(MacBytes(saved.Record))) + " is already listed on line " +
                                   std::to_string(it->second)});
    }
  }
  return twice.Error ? twice : list;
}

} // namespace tessaro
