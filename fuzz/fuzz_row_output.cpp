// The command line's output of controller rows, from packets that any host on
// the segment could send: table and CSV hold no control character and one
// line per controller, and every JSON document parses with one object each.

#include "fuzz_check.h"
#include "row_output.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <string>
#include <vector>

using namespace tessaro;

using tessaro::fuzz::Check;

namespace {

bool IsControl(const std::string& text, std::size_t i) {
  const auto byte = static_cast<unsigned char>(text[i]);
  const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
  return byte < 0x20 || byte == 0x7F || (byte == 0xC2 && next >= 0x80 && next <= 0x9F);
}

// Lines ended by `lineEnd`, none of them holding a control character.
std::size_t CleanLines(const std::string& out, const std::string& lineEnd) {
  std::size_t lines = 0;
  std::size_t start = 0;
  for (std::size_t end; (end = out.find(lineEnd, start)) != std::string::npos; start = end + lineEnd.size()) {
    for (std::size_t i = start; i < end; ++i) {
      Check(!IsControl(out, i), "no control character in table or CSV output");
    }
    ++lines;
  }
  Check(start == out.size(), "output ends with a line end");
  return lines;
}

void CheckJson(const std::vector<NumberedRecord>& rows) {
  const std::string out = RenderRows(rows, OutputFormat::Json);
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(out), &error);
  Check(error.error == QJsonParseError::NoError && document.isArray(), "the JSON document parses");
  Check(static_cast<std::size_t>(document.array().size()) == rows.size(), "one JSON object per controller");
}

} // namespace

// Input: up to 32 packets of 64 bytes, one row each (a few rows show every
// fault a row can have; more would only slow each run).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr int MostRows = 32;
  std::vector<NumberedRecord> rows;
  for (int i = 0; i < MostRows && size >= PacketSize; ++i, data += PacketSize, size -= PacketSize) {
    NumberedRecord row{i, {}};
    std::copy_n(data, PacketSize, row.Record.begin());
    rows.push_back(row);
  }
  Check(CleanLines(RenderRows(rows, OutputFormat::Table), "\n") == rows.size() + 1, "one table line per controller");
  Check(CleanLines(RenderRows(rows, OutputFormat::Csv), "\r\n") == rows.size() + 1, "one CSV line per controller");
  CheckJson(rows);
  if (!rows.empty()) {
    CheckJson({rows.back()}); // the one row a set prints
  }
  return 0;
}
