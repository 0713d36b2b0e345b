#pragma once

// A site plan: which controller gets which settings, one CSV row each:
// mac,mode,ip,mask,gateway,pjlink. An empty cell keeps the current value.

#include "discovery_packet.h"
#include "network_settings.h"

#include <array>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace tessaro::cli {

struct PlanRow {
  int Line = 0;
  MacAddress Mac{};
  std::optional<bool> Dhcp; // empty mode: as it is
  std::string Ip, Mask, Gateway, PJLink;
};

struct PlanError {
  int Line;
  std::string Message;
};

// Parses the whole plan or refuses it whole. A list that find saved (CSV or
// JSON) is a plan too: each controller to its mode and addresses as listed,
// other columns ignored. Otherwise a header row, when there is one, names the
// columns; refused: a header with an unknown or repeated column or without
// mac, a malformed row, an address cell that is not an address text, two rows
// for one MAC, and no rows in a text that is not empty. A UTF-8 byte-order
// mark, blank lines and lines starting with "#" are skipped.
std::vector<PlanRow> ParsePlan(const std::string& text, std::optional<PlanError>& error);

// The text without a leading UTF-8 byte-order mark, which spreadsheets write
// when they save "CSV UTF-8".
std::string WithoutByteOrderMark(const std::string& text);

// A file's bytes as UTF-8 text: UTF-8 with or without a byte-order mark, or
// UTF-16 with one (a spreadsheet's "Unicode text"). Nothing for anything
// else, with `badLine` the line where it stops being text.
std::optional<std::string> DecodeText(const std::string& bytes, int& badLine);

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

// The plan's column for a field: ip, mask, gateway or pjlink.
const char* FieldName(SettingsField field);

// The plan row's cell for a field ("" when empty).
const std::string& Cell(const PlanRow& row, SettingsField field);

// What one row will do: the record to send, or nothing when its controller
// did not answer the search.
struct PlannedChange {
  std::optional<DiscoveryPacket> Record;
};

// Why a plan is refused: the row, and the field and value at fault.
struct PlanRefusal {
  std::size_t Row = 0;
  SettingsField Field = SettingsField::Ip;
  std::string Value;
  bool Current = false; // the value is the controller's own, the cell was empty
  std::string Reason;
};

// The refusal as a message: the field under its label (a plan's column or a
// command-line option), the value, and why.
std::string RefusalText(const PlanRefusal& refusal, const std::string& label);

struct PlanCheck {
  std::vector<PlannedChange> Changes; // one per row, when not refused
  std::optional<PlanRefusal> Refusal;
};

// Holds every row against the controllers a search found (empty cells take
// the controller's current values): each row's settings pass the settings
// rule; no row gives addresses to a controller that stays on DHCP; no two
// rows end static with one IP address, and none ends at the IP address of a
// found controller that the plan leaves alone; and, with every controller as
// the plan leaves it, no static IP is another's IP, gateway or PJLink address
// and no PJLink address is another's IP.
PlanCheck CheckPlan(const std::vector<PlanRow>& rows, const std::vector<DiscoveryPacket>& found);

} // namespace tessaro::cli
