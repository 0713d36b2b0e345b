/*
 * Turns CSV text into lines and lines into cells. The constructor unifies the line ends, Next
 * hands out one line at a time, and Split cuts it at a separator that the first line split settles
 * for all later ones.
 */
#include "csv.h"

#include "text_encoding.h"
#include "visible_text.h"

#include <algorithm>
#include <array>

namespace tessaro {

std::string CsvCell(std::string_view text) { return ListCell(text, ','); }

CsvLineReader::CsvLineReader(const std::string& text) {
  // Every line end becomes LF: CR LF from Windows, a lone CR from old Macs.
  std::string lines;
  const std::string body = WithoutByteOrderMark(text);
  lines.reserve(body.size());
  for (std::size_t i = 0; i < body.size(); ++i) {
    if (body[i] == '\r') {
      lines += '\n';
      // Skips the LF of a CR LF, which would otherwise make an extra empty line and put Number()
      // off.
      if (i + 1 < body.size() && body[i + 1] == '\n') {
        ++i;
      }
    } else {
      lines += body[i];
    }
  }
  lines_.str(lines);
}

bool CsvLineReader::Next(std::string& line) {
  if (!std::getline(lines_, line)) {
    return false;
  }
  ++number_;
  return true;
}

bool CsvLineReader::Split(const std::string& line, std::vector<std::string>& cells) {
  const auto split = [&line, &cells](char separator) {
    // An empty line still yields one empty cell, so cells.size() - 1 is the number of separators
    // outside quotes.
    cells.assign(1, "");
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
      const char c = line[i];
      if (quoted) {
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
      } else if (c == separator) {
        cells.emplace_back();
      } else {
        cells.back() += c;
      }
    }
    return !quoted;
  };
  if (separator_ == 0) {
    separator_ = ',';
    std::size_t most = 0;
    for (const char candidate : {',', ';', '\t'}) {
      // Only a larger count wins, so a tie keeps the earlier candidate. "a;b;c,d" has one comma
      // and two semicolons, so semicolon is chosen; a trial that ends inside a quote does not
      // count.
      if (split(candidate) && cells.size() - 1 > most) {
        most = cells.size() - 1;
        separator_ = candidate;
      }
    }
  }
  return split(separator_);
}

} // namespace tessaro
