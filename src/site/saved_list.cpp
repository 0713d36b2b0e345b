#include "saved_list.h"

#include "address_text.h"
#include "csv.h"
#include "device_row.h"
#include "network_settings.h"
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

// The address fields of a saved row, with their CSV caption and JSON name:
// IP, mask, gateway, PJLink.
struct AddressField {
  const char16_t* Caption;
  const char* Name;
};

constexpr std::array<AddressField, 4> AddressFields = {{
    {u"IP Address", "ip"},
    {u"Subnet Mask", "mask"},
    {u"Gateway", "gateway"},
    {u"PJLink IP Address", "pjlink"},
}};

// Builds one controller from its texts; an empty result names the fault.
std::string Fill(SavedController& saved, const std::string& mac, const std::array<std::string, 4>& addresses,
                 bool dhcp) {
  const auto bytes = ParseMacText(mac);
  if (!bytes) {
    return "not a MAC address: \"" + mac + "\"";
  }
  NetworkSettings settings{dhcp};
  for (std::size_t i = 0; i < AddressFields.size(); ++i) {
    const auto value = ParseIpv4Text(Utf16(addresses[i]));
    if (!value) {
      return std::string(AddressFields[i].Name) + " \"" + addresses[i] + "\" is not an address";
    }
    FieldOf(settings, SettingsFields[i]) = *value;
  }
  saved.Record = ReportedRecord(*bytes, settings);
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    saved.Blank[i] = addresses[i].empty();
  }
  return {};
}

// A CSV cell guarded against spreadsheet formulas, as it was before.
std::string Unguarded(const std::string& cell) {
  const bool guarded = cell.size() > 1 && cell[0] == '\'' && GuardedStarts.find(cell[1]) != std::string_view::npos;
  return guarded ? cell.substr(1) : cell;
}

// The columns find writes, whatever their case; a saved list has all of them
// but "No", "Information" and "Adapter" (where it was heard), which are not
// settings.
constexpr std::array<std::u16string_view, 9> SavedColumns = {
    u"No",   u"MAC Address",       u"IP Address",  u"Subnet Mask", u"Gateway",
    u"DHCP", u"PJLink IP Address", u"Information", AdapterCaption};

std::optional<std::size_t> SavedColumnOf(const std::string& cell) {
  const QString name = QString::fromStdString(cell).trimmed();
  for (std::size_t c = 0; c < SavedColumns.size(); ++c) {
    if (name.compare(QString::fromUtf16(SavedColumns[c].data(), static_cast<qsizetype>(SavedColumns[c].size())),
                     Qt::CaseInsensitive) == 0) {
      return c;
    }
  }
  return std::nullopt;
}

std::string AcceptedSavedColumns() {
  std::string text = "the columns of a saved list are";
  for (const std::u16string_view column : SavedColumns) {
    text += (column == SavedColumns.front() ? " " : ", ") + Utf8(std::u16string(column));
  }
  return text;
}

std::vector<SavedController> ParseCsv(const std::string& text, std::optional<PlanError>& error) {
  std::vector<SavedController> list;
  CsvLineReader lines(text);
  std::string line;
  std::map<std::u16string_view, std::size_t> columns;
  std::size_t width = 0;
  auto refuse = [&](std::string message) {
    error = PlanError{std::max(lines.Number(), 1), std::move(message)};
    return std::vector<SavedController>{};
  };
  while (lines.Next(line)) {
    if (line.empty()) {
      continue;
    }
    std::vector<std::string> cells;
    if (!lines.Split(line, cells)) {
      return refuse("a quote is not closed");
    }
    if (columns.empty()) {
      for (std::size_t c = 0; c < cells.size(); ++c) {
        const auto column = SavedColumnOf(cells[c]);
        if (!column) {
          return refuse("unknown column \"" + VisibleText(cells[c]) + "\" in the header row; " +
                        AcceptedSavedColumns());
        }
        if (!columns.emplace(SavedColumns[*column], c).second) {
          return refuse("column \"" + Utf8(std::u16string(SavedColumns[*column])) +
                        "\" is named twice in the header row");
        }
      }
      for (const std::u16string_view required :
           {u"MAC Address", u"DHCP", u"IP Address", u"Subnet Mask", u"Gateway", u"PJLink IP Address"}) {
        if (columns.count(required) == 0) {
          return refuse("no column \"" + Utf8(std::u16string(required)) + "\" in the header row; " +
                        AcceptedSavedColumns());
        }
      }
      width = cells.size();
      continue;
    }
    // A row that ends early would read as 0.0.0.0 and erase addresses.
    if (cells.size() != width) {
      return refuse("expected " + std::to_string(width) + " cells as the header row has, found " +
                    std::to_string(cells.size()));
    }
    const auto cell = [&](const char16_t* caption) -> std::string { return cells[columns.at(caption)]; };
    SavedController saved;
    saved.Line = lines.Number();
    std::array<std::string, 4> addresses;
    for (std::size_t i = 0; i < AddressFields.size(); ++i) {
      addresses[i] = cell(AddressFields[i].Caption);
    }
    const std::string dhcp = cell(u"DHCP");
    if (dhcp != "Yes" && dhcp != " " && !dhcp.empty()) {
      return refuse("DHCP must be Yes or empty, not \"" + dhcp + "\"");
    }
    if (std::string fault = Fill(saved, cell(u"MAC Address"), addresses, dhcp == "Yes"); !fault.empty()) {
      return refuse(fault);
    }
    saved.Info = columns.count(u"Information") != 0 ? VisibleText(Unguarded(cell(u"Information"))) : std::string();
    list.push_back(saved);
  }
  if (columns.empty()) {
    return refuse("no header row");
  }
  return list;
}

std::vector<SavedController> ParseJson(const std::string& text, std::optional<PlanError>& error) {
  QJsonParseError parse{};
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(WithoutByteOrderMark(text)), &parse);
  if (parse.error != QJsonParseError::NoError || !document.isArray()) {
    error = PlanError{1, parse.error != QJsonParseError::NoError ? "not JSON: " + parse.errorString().toStdString() +
                                                                       " at byte " + std::to_string(parse.offset)
                                                                 : "not a JSON array of controllers"};
    return {};
  }
  std::vector<SavedController> list;
  const QJsonArray array = document.array();
  for (qsizetype i = 0; i < array.size(); ++i) {
    const int number = static_cast<int>(i + 1);
    auto refuse = [&](std::string message) {
      error = PlanError{number, "controller " + std::to_string(number) + ": " + std::move(message)};
      return std::vector<SavedController>{};
    };
    const QJsonObject object = array[i].toObject();
    for (const char* name : {"mac", "ip", "mask", "gateway", "pjlink"}) {
      if (!object.value(name).isString()) {
        return refuse(std::string("no text \"") + name + "\"");
      }
    }
    if (!object.value("dhcp").isBool()) {
      return refuse("no true or false \"dhcp\"");
    }
    SavedController saved;
    saved.Line = number;
    std::array<std::string, 4> addresses;
    for (std::size_t f = 0; f < AddressFields.size(); ++f) {
      addresses[f] = object.value(AddressFields[f].Name).toString().toStdString();
    }
    if (std::string fault =
            Fill(saved, object.value("mac").toString().toStdString(), addresses, object.value("dhcp").toBool());
        !fault.empty()) {
      return refuse(fault);
    }
    saved.Info = VisibleText(object.value("info").toString().toStdString());
    list.push_back(saved);
  }
  return list;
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
  // refused as a saved list, not taken as a plan.
  CsvLineReader lines(body);
  std::string line;
  std::vector<std::string> cells;
  while (lines.Next(line)) {
    if (!line.empty()) {
      return lines.Split(line, cells) &&
             std::ranges::any_of(cells, [](const std::string& cell) { return SavedColumnOf(cell) == 1; }) &&
             std::ranges::any_of(cells, [](const std::string& cell) { return SavedColumnOf(cell) == 5; });
    }
  }
  return false;
}

std::vector<SavedController> ParseSavedList(const std::string& text, std::optional<PlanError>& error) {
  const std::string body = WithoutByteOrderMark(text);
  const std::size_t first = body.find_first_not_of(" \t\r\n");
  std::vector<SavedController> list =
      first != std::string::npos && body[first] == '[' ? ParseJson(body, error) : ParseCsv(body, error);
  std::map<MacAddress, int> lines;
  for (const SavedController& saved : list) {
    if (const auto [it, added] = lines.emplace(MacOf(saved.Record), saved.Line); !added) {
      error = PlanError{saved.Line, Utf8(FormatMac(MacBytes(saved.Record))) + " is already listed on line " +
                                        std::to_string(it->second)};
      return {};
    }
  }
  return list;
}

} // namespace tessaro
