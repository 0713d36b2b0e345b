#include "row_output.h"

#include "visible_text.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cstdio>

namespace tessaro::cli {
namespace {

constexpr std::array<const char*, DeviceColumnCount> JsonKeys = {"no",      "mac",  "ip",     "mask",
                                                                 "gateway", "dhcp", "pjlink", "info"};

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
    case '"':
      out += "\\\"";
      break;
    case '\\':
      out += "\\\\";
      break;
    default:
      if (static_cast<unsigned char>(c) < 0x20) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
        out += escaped;
      } else {
        out += c;
      }
    }
  }
  return out + "\"";
}

std::string RenderTable(const std::vector<std::vector<std::string>>& cells) {
  std::array<std::size_t, DeviceColumnCount> widths{};
  auto displayWidth = [](const std::string& utf8) {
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
        line += std::string(widths[c] - displayWidth(row[c]) + 2, ' ');
      }
    }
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

std::string Utf8(const std::u16string& text) { return QString::fromStdU16String(text).toStdString(); }

std::string CsvCell(std::string_view text) {
  const bool formula = !text.empty() && std::string_view("=+-@\t\r").find(text[0]) != std::string_view::npos;
  if (!formula && text.find_first_of(",\"\r\n") == std::string_view::npos) {
    return std::string(text);
  }
  std::string out = formula ? "\"'" : "\"";
  for (char c : text) {
    out += c;
    if (c == '"') {
      out += '"';
    }
  }
  out += '"';
  return out;
}

std::string RenderRows(const std::vector<DeviceRow>& rows, OutputFormat format) {
  std::vector<std::vector<std::string>> cells;
  cells.reserve(rows.size() + 1);
  std::vector<std::string> header;
  header.reserve(DeviceColumns.size());
  for (const auto& column : DeviceColumns) {
    header.push_back(Utf8(column.Caption));
  }
  cells.push_back(header);
  for (const auto& row : rows) {
    std::vector<std::string> line;
    line.reserve(row.size());
    for (const auto& cell : row) {
      line.push_back(Utf8(cell));
    }
    cells.push_back(line);
  }

  std::string out;
  switch (format) {
  case OutputFormat::Table:
    for (auto& line : cells) {
      for (auto& cell : line) {
        cell = VisibleText(cell);
      }
    }
    return RenderTable(cells);
  case OutputFormat::Csv:
    for (const auto& line : cells) {
      for (std::size_t c = 0; c < line.size(); ++c) {
        if (c > 0) {
          out += ',';
        }
        out += CsvCell(VisibleText(line[c]));
      }
      out += "\r\n";
    }
    return out;
  case OutputFormat::Json:
    out += '[';
    for (std::size_t r = 1; r < cells.size(); ++r) {
      const auto& line = cells[r];
      out += r > 1 ? ",\n  {" : "\n  {";
      for (std::size_t c = 0; c < line.size(); ++c) {
        if (c > 0) {
          out += ", ";
        }
        out += '"';
        out += JsonKeys[c];
        out += "\": ";
        if (c == 0) {
          out += line[c];
        } else if (c == 5) {
          out += line[c] == "Yes" ? "true" : "false";
        } else {
          out += JsonString(line[c]);
        }
      }
      out += "}";
    }
    out += cells.size() > 1 ? "\n]\n" : "]\n";
    return out;
  }
  return out;
}

} // namespace tessaro::cli
