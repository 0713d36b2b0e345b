/*
 * Turns numbered records into one text, which the caller prints. Table and CSV share a grid of
 * cells, with the captions as its first row, and part only when it is written out; JSON is built
 * from the record's settings instead and never sees the grid. Without records, the first two still
 * give the caption row and JSON an empty array.
 */
#include "row_output.h"

#include "address_text.h"
#include "csv.h"
#include "device_row.h"
#include "network_settings.h"
#include "text_encoding.h"
#include "visible_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <algorithm>
#include <array>

namespace tessaro::cli {
namespace {

std::string RenderJson(const std::vector<NumberedRecord>& records) {
  QJsonArray controllers;
  for (const auto& [index, record] : records) {
    const auto text = [](const std::u16string& utf16) { return QString::fromStdU16String(utf16); };
    const NetworkSettingsText settings = SettingsText(ReadNetworkSettings(record));
    controllers.append(QJsonObject{
        {"no", index + 1},
        {"mac", text(FormatMac(MacBytes(record)))},
        {"ip", text(settings.Ip)},
        {"mask", text(settings.Mask)},
        {"gateway", text(settings.Gateway)},
        {"dhcp", settings.Dhcp},
        {"pjlink", text(settings.PJLink)},
        {"info", text(ShownInfoText(record))},
    });
  }
  // Qt leaves DEL and the C1 controls as they are, and a terminal obeys C1
  // controls; they occur only inside strings, where \u00XX says the same.
  const std::string json = QJsonDocument(controllers).toJson(QJsonDocument::Indented).toStdString();
  std::string escaped;
  escaped.reserve(json.size());
  for (std::size_t i = 0; i < json.size(); ++i) {
    const auto byte = static_cast<unsigned char>(json[i]);
    // In UTF-8, U+0080 to U+009F are the byte C2 followed by 80 to 9F. Both bytes are tested,
    // since C2 also leads printable characters such as C2 A9, and the length check keeps the
    // look-ahead inside the text.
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

// Two passes: the widest cell of each column first, then the padded lines. Cells are indexed
// without a check, so each row needs at least DeviceColumnCount of them.
std::string RenderTable(const std::vector<std::vector<std::string>>& cells) {
  std::array<std::size_t, DeviceColumnCount> widths{};
  auto displayWidth = [](const std::string& utf8) {
    // Counts UTF-16 units rather than bytes; a two-byte é would otherwise be padded one space
    // short.
    return static_cast<std::size_t>(QString::fromStdString(utf8).size());
  };
  for (const auto& row : cells) {
    for (std::size_t c = 0; c < DeviceColumnCount; ++c) {
      widths[c] = std::max(widths[c], displayWidth(row[c]));
    }
  }
  std::string out;
  for (const auto& row : cells) {
    std::string line;
    for (std::size_t c = 0; c < DeviceColumnCount; ++c) {
      line += row[c];
      if (c + 1 < DeviceColumnCount) {
        // Two spaces part the columns: in a column 5 wide, a cell of 3 is followed by 4.
        line += std::string(widths[c] - displayWidth(row[c]) + 2, ' ');
      }
    }
    // Drops trailing blanks left by empty last cells. If the line is all blanks, npos + 1 wraps to
    // 0 and the whole line is erased.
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
  std::vector<std::vector<std::string>> cells;
  cells.reserve(records.size() + 1);
  std::vector<std::string> header;
  header.reserve(DeviceColumnCaptions.size());
  for (const char16_t* caption : DeviceColumnCaptions) {
    header.push_back(Utf8(caption));
  }
  cells.push_back(header);
  for (const auto& [index, record] : records) {
    std::vector<std::string> line;
    line.reserve(DeviceColumnCount);
    for (const auto& cell : MakeDeviceRow(index, record)) {
      // Escaped before the widths are measured, so the table is aligned to the text as printed.
      line.push_back(VisibleText(Utf8(cell)));
    }
    cells.push_back(line);
  }

  std::string out;
  switch (format) {
  case OutputFormat::Table:
    return RenderTable(cells);
  case OutputFormat::Csv:
    for (const auto& line : cells) {
      for (std::size_t c = 0; c < line.size(); ++c) {
        if (c > 0) {
          out += ',';
        }
        out += CsvCell(line[c]);
      }
      out += "\r\n";
    }
    return out;
  case OutputFormat::Json:
    break;
  }
  return out;
}

} // namespace tessaro::cli
