#pragma once

// CSV as the command line reads and writes it: RFC 4180 cells, guarded
// against spreadsheet formulas on the way out, and the line and message of
// a file that is refused.

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro {

// One CSV cell: quoted where needed; a cell that a spreadsheet would take for
// a formula (=, +, -, @, a tab or a CR first) gets a leading apostrophe.
std::string CsvCell(std::string_view text);

// The lines of a CSV text in order, without a leading byte-order mark and
// without their line ends (CR LF, LF or a lone CR), and their cells.
class CsvLineReader {
public:
  explicit CsvLineReader(const std::string& text);

  // The next line; false after the last.
  bool Next(std::string& line);

  // The number of the line Next gave last, from 1.
  int Number() const { return number_; }

  // Splits a line into its cells (RFC 4180 quotes); false when a quote is not
  // closed. The separator is the one of comma, semicolon and tab that the
  // first line split holds most of (a comma when it holds none).
  bool Split(const std::string& line, std::vector<std::string>& cells);

private:
  std::istringstream lines_;
  int number_ = 0;
  char separator_ = 0;
};

} // namespace tessaro
