/*
 * Renders numbered controller records as a table, CSV or JSON. All three start from the cells of
 * MakeDeviceRow and add the adapters only when some record has them. JSON takes its own path and
 * ends in JsonText; table and CSV share one grid of UTF-8 cells, header first, and part only at
 * the end, where the table escapes its cells and pads them while CSV joins them line by line.
 */
#include "row_output.h"

#include "csv.h"
#include "device_row.h"
#include "list_fields.h"
#include "record_text.h"
#include "text_encoding.h"
#include "visible_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <algorithm>
#include <array>

namespace tessaro {
namespace {

// The adapters were known for some controller: the column is shown.
bool AdaptersKnown(const std::vector<NumberedRecord>& records) {
  return std::ranges::any_of(records, [](const NumberedRecord& r) { return !r.Adapters.empty(); });
}

std::string RenderJson(const std::vector<NumberedRecord>& records) {
  QJsonArray controllers;
  const bool adapters = AdaptersKnown(records);
  for (const auto& [index, record, heard] : records) {
    // The list's cells under their keys; the number and DHCP as JSON's own
    // number and truth value.
    const DeviceRow cells = MakeDeviceRow(index, record);
    QJsonObject controller;
    // Cells and ListFields are matched by index alone, so the order of MakeDeviceRow and of
    // ListFields must stay the same.
    for (std::size_t c = 0; c < cells.size(); ++c) {
      QJsonValue value = QString::fromStdU16String(cells[c]);
      if (ListFields[c].Field == ListField::No) {
        value = index + 1;
      } else if (ListFields[c].Field == ListField::Dhcp) {
        value = cells[c] == DhcpCellOn;
      }
      controller.insert(QString::fromUtf8(ListFields[c].Key), value);
    }
    // Decided for the whole list, not per controller: one without known adapters gets an empty
    // array when another has some, so the objects all have the same keys.
    if (adapters) {
      QJsonArray names;
      for (const std::string& adapter : heard) {
        names.append(QString::fromStdString(adapter));
      }
      controller.insert(QString::fromUtf8(NamesOf(ListField::Adapter).Key), names);
    }
    controllers.append(controller);
  }
  return JsonText(QJsonDocument(controllers));
}

} // namespace

std::string JsonText(const QJsonDocument& document) {
  // Qt leaves DEL and the C1 controls as they are, and a terminal obeys C1
  // controls; they occur only inside strings, where \u00XX says the same.
  const std::string json = document.toJson(QJsonDocument::Indented).toStdString();
  std::string escaped;
  escaped.reserve(json.size());
  for (std::size_t i = 0; i < json.size(); ++i) {
    const auto byte = static_cast<unsigned char>(json[i]);
    // In UTF-8 the C1 controls U+0080 to U+009F are the byte 0xC2 followed by 0x80 to 0x9F. The
    // second byte has to be checked too, because 0xC2 also begins printable characters such as the
    // degree sign.
    const bool c1 = byte == 0xC2 && i + 1 < json.size() && static_cast<unsigned char>(json[i + 1]) <= 0x9F &&
                    static_cast<unsigned char>(json[i + 1]) >= 0x80;
    if (byte == 0x7F || c1) {
      const unsigned code = c1 ? static_cast<unsigned char>(json[++i]) : byte;
      constexpr std::string_view Hex = "0123456789abcdef";
      escaped += "\\u00";
      escaped += Hex[code >> 4];
      escaped += Hex[code & 0xF];
    } else {
      escaped += json[i];
    }
  }
  return escaped;
}

namespace {

std::string RenderTable(const std::vector<std::vector<std::string>>& cells) {
  // Needs at least one row, and no row shorter than the first; RenderRows meets the former by
  // putting the header in even when there are no records.
  const std::size_t columns = cells.front().size();
  std::vector<std::size_t> widths(columns);
  auto displayWidth = [](const std::string& utf8) {
    // Counts UTF-16 units instead of bytes, so that a letter such as "ü", two bytes in UTF-8,
    // takes one column.
    return static_cast<std::size_t>(QString::fromStdString(utf8).size());
  };
  for (const auto& row : cells) {
    for (std::size_t c = 0; c < columns; ++c) {
      widths[c] = std::max(widths[c], displayWidth(row[c]));
    }
  }
  std::string out;
  for (const auto& row : cells) {
    std::string line;
    for (std::size_t c = 0; c < columns; ++c) {
      line += row[c];
      if (c + 1 < columns) {
        // Two spaces part the columns: in a column 5 wide, a cell of 3 is followed by 4 spaces.
        line += std::string(widths[c] - displayWidth(row[c]) + 2, ' ');
      }
    }
    // Empty last cells leave padding at the end of the line. If the line is all spaces the search
    // gives npos, which plus 1 is 0, and the whole line is erased.
    line.erase(line.find_last_not_of(' ') + 1);
    out += line + "\n";
  }
  return out;
}

} // namespace

std::optional<OutputFormat> ParseOutputFormat(std::string_view text) {
  if (text == "table") {
    return OutputFormat::Table;
  }
  if (text == "csv") {
    return OutputFormat::Csv;
  }
  if (text == "json") {
    return OutputFormat::Json;
  }
  return std::nullopt;
}

std::string RenderRows(const std::vector<NumberedRecord>& records, OutputFormat format) {
  if (format == OutputFormat::Json) {
    return RenderJson(records);
  }
  // The cells' texts as they are; each format makes them safe its own way.
  std::vector<std::vector<std::string>> cells;
  cells.reserve(records.size() + 1);
  const bool adapters = AdaptersKnown(records);
  std::vector<std::string> header;
  for (const ListFieldNames& field : ListFields) {
    // The rows below append their adapters last, so Adapter must also be the last of ListFields
    // for header and cells to line up.
    if (field.Field != ListField::Adapter || adapters) {
      header.push_back(Utf8(field.Caption));
    }
  }
  cells.push_back(header);
  for (const auto& [index, record, heard] : records) {
    std::vector<std::string> line;
    line.reserve(DeviceColumnCount + 1);
    for (const auto& cell : MakeDeviceRow(index, record)) {
      line.push_back(Utf8(cell));
    }
    if (adapters) {
      std::string names;
      for (const std::string& adapter : heard) {
        AppendListed(names, adapter);
      }
      line.push_back(names);
    }
    cells.push_back(line);
  }

  std::string out;
  switch (format) {
  case OutputFormat::Table:
    for (auto& line : cells) {
      // Escaping comes before RenderTable because the widths must be measured on the text that is
      // printed.
      std::ranges::transform(line, line.begin(), [](const std::string& cell) { return EscapedText(cell); });
    }
    return RenderTable(cells);
  case OutputFormat::Csv:
    for (const auto& line : cells) {
      out += ListLine(line, ',') + "\r\n";
    }
    return out;
  // JSON has already returned at the top; the case only completes the switch.
  case OutputFormat::Json:
    break;
  }
  return out;
}

} // namespace tessaro
