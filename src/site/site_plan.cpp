#include "site_plan.h"

#include "address_text.h"
#include "csv.h"
#include "list_fields.h"
#include "record_text.h"
#include "saved_list.h"
#include "settings_faults.h"
#include "text_encoding.h"
#include "visible_text.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

namespace tessaro {

const DiscoveryPacket* FindRecord(const std::vector<DiscoveryPacket>& found, const MacAddress& mac) {
  const auto it =
      std::ranges::find_if(found, [&](const auto& record) { return std::ranges::equal(MacBytes(record), mac); });
  return it == found.end() ? nullptr : &*it;
}

namespace {

// A plan's columns in their order without a header row.
constexpr std::array<ListField, 6> PlanOrder = {ListField::Mac,  ListField::Dhcp,    ListField::Ip,
                                                ListField::Mask, ListField::Gateway, ListField::PJLink};

std::string_view PlanColumn(std::size_t k) { return NamesOf(PlanOrder[k]).PlanColumn; }

// A name in lower case, with spaces, "-" and "_" left out.
std::string Normalized(std::u16string_view name) {
  std::string text;
  for (const char16_t c : name) {
    if (c != u' ' && c != u'-' && c != u'_') {
      text += static_cast<char>(c < 0x80 ? std::tolower(static_cast<int>(c)) : 0x7F);
    }
  }
  return text;
}

// The plan column a header cell names, in any case and with spaces, "-" and
// "_" left out, so that "MAC Address", "Subnet_Mask" and "pjlink-ip" name
// theirs; the captions of a list that find saved name them too, but for its
// DHCP column, which holds "Yes" or nothing, not a mode.
std::optional<std::size_t> ColumnOf(const std::string& cell) {
  const std::string name = Normalized(Utf16(cell));
  for (std::size_t k = 0; k < PlanOrder.size(); ++k) {
    const ListFieldNames& field = NamesOf(PlanOrder[k]);
    if (name == field.PlanColumn || (field.Field != ListField::Dhcp && name == Normalized(field.Caption))) {
      return k;
    }
  }
  // What spreadsheets call the projector's column, short of the caption.
  return name == "pjlinkip" ? std::optional(PlanOrder.size() - 1) : std::nullopt;
}

std::string AcceptedColumns() {
  std::string text = "the columns are mac (required)";
  for (std::size_t k = 1; k < PlanOrder.size(); ++k) {
    text += (k + 1 < PlanOrder.size() ? ", " : " and ") + std::string(PlanColumn(k));
  }
  return text;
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

// Why an address clashes: the other controller that holds it, as the plan
// leaves it, and in which field, or the adapter of this PC that has it.
std::string ClashReason(SettingsField field, std::uint32_t address, const OtherControllers& others,
                        const SiteSegments& where) {
  const auto clash = FindClash(field, address, others);
  if (!clash) {
    return "clashes with another controller"; // the rule passed it alone
  }
  if (clash->ThisPc) {
    for (const auto& [adapter, own] : where.ThisPc) {
      if (own == address) {
        return "is the address of this PC's network adapter " + adapter;
      }
    }
  }
  const char* held = clash->HeldAs == SettingsField::Ip        ? "IP address"
                     : clash->HeldAs == SettingsField::Gateway ? "gateway"
                                                               : "PJLink address";
  return std::string("is the ") + held + " of controller " + Utf8(FormatMac(clash->By));
}

// Where a static row's IP address came from, to name it when another row or
// controller has it too, and where its controller was heard.
struct StaticIp {
  std::size_t Row;
  std::string Text;
  bool Current;
  std::span<const unsigned> Heard;
};

// Per row: the other rows whose controllers hold, now, the static IP address
// the row's controller ends at, on its segment.
template <class HeardOf>
std::vector<std::vector<std::size_t>> HoldersOfNewIps(const std::vector<PlanRow>& rows,
                                                      const std::vector<DiscoveryPacket>& found,
                                                      const std::vector<PlannedChange>& changes, HeardOf heardOf) {
  // Each row's controller once, and the rows by the IP address theirs has now.
  std::vector<const DiscoveryPacket*> records(rows.size());
  std::multimap<std::uint32_t, std::size_t> rowsByIp;
  for (std::size_t j = 0; j < rows.size(); ++j) {
    records[j] = FindRecord(found, rows[j].Mac);
    if (records[j] != nullptr) {
      rowsByIp.emplace(ReadNetworkSettings(*records[j]).Ip, j);
    }
  }
  std::vector<std::vector<std::size_t>> heldBy(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (!changes[i].Record) {
      continue;
    }
    const NetworkSettings planned = ReadNetworkSettings(*changes[i].Record);
    if (planned.Dhcp) {
      continue;
    }
    const auto [first, last] = rowsByIp.equal_range(planned.Ip);
    for (auto holder = first; holder != last; ++holder) {
      const std::size_t j = holder->second;
      if (j != i && OnOneSegment(heardOf(records[i]), heardOf(records[j]))) {
        heldBy[i].push_back(j);
      }
    }
  }
  return heldBy;
}

// The rows of a ring of rows each waiting for the next, from the earliest.
std::optional<std::vector<std::size_t>> RowsInARing(const std::vector<std::vector<std::size_t>>& heldBy) {
  enum class Mark { New, OnPath, Done };
  std::vector<Mark> marks(heldBy.size(), Mark::New);
  std::vector<std::size_t> path;
  // Depth first, without recursion: a plan may have thousands of rows.
  for (std::size_t start = 0; start < heldBy.size(); ++start) {
    if (marks[start] != Mark::New) {
      continue;
    }
    std::vector<std::pair<std::size_t, std::size_t>> stack{{start, 0}}; // row, next of its holders
    marks[start] = Mark::OnPath;
    path = {start};
    while (!stack.empty()) {
      auto& [row, next] = stack.back();
      if (next == heldBy[row].size()) {
        marks[row] = Mark::Done;
        stack.pop_back();
        path.pop_back();
        continue;
      }
      const std::size_t holder = heldBy[row][next++];
      if (marks[holder] == Mark::OnPath) {
        std::vector<std::size_t> ring(std::ranges::find(path, holder), path.end());
        std::ranges::sort(ring);
        return ring;
      }
      if (marks[holder] == Mark::New) {
        marks[holder] = Mark::OnPath;
        path.push_back(holder);
        stack.emplace_back(holder, 0);
      }
    }
  }
  return std::nullopt;
}

} // namespace

const std::string& Cell(const PlanRow& row, SettingsField field) { return FieldOf(row, field); }

namespace {

using Plan = ReadResult<std::vector<PlanRow>>;
using PlanColumns = std::array<std::optional<std::size_t>, PlanOrder.size()>;

// A list that find saved, as a plan: each controller back to the settings it
// had; a blank cell keeps the controller's value, as in a plan.
Plan PlanOfSavedList(const std::string& text) {
  const auto list = ParseSavedList(text);
  if (list.Error) {
    return {{}, list.Error};
  }
  std::vector<PlanRow> rows;
  for (const SavedController& saved : list.Value) {
    const NetworkSettingsText settings = SettingsText(ReadNetworkSettings(saved.Record));
    PlanRow row;
    row.Line = saved.Line;
    row.Mac = MacOf(saved.Record);
    row.Dhcp = settings.Dhcp;
    for (std::size_t f = 0; f < SettingsFields.size(); ++f) {
      const SettingsField field = SettingsFields[f];
      if (!saved.Blank[f] && (!settings.Dhcp || field == SettingsField::PJLink)) {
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

// The plan's columns a header row names; the fault when it names one twice
// or has no mac. Other columns (a room, a note, the saved list's number or
// information: the technician's, not the plan's) are added to `ignored`.
std::optional<std::string> ReadHeader(const std::vector<std::string>& cells, PlanColumns& columns,
                                      std::vector<std::string>* ignored) {
  columns = {};
  for (std::size_t c = 0; c < cells.size(); ++c) {
    const auto column = ColumnOf(cells[c]);
    if (!column) {
      if (ignored != nullptr && !cells[c].empty()) {
        ignored->push_back(cells[c]);
      }
      continue;
    }
    if (columns[*column]) {
      return "column \"" + std::string(PlanColumn(*column)) + "\" is named twice in the header row";
    }
    columns[*column] = c;
  }
  if (!columns[0]) {
    return "no column \"mac\" in the header row; " + AcceptedColumns();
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
  const auto mac = ParseMacText(cells[0]);
  if (!mac) {
    return "not a MAC address: \"" + cells[0] + "\"";
  }
  row.Mac = *mac;
  if (const std::string mode = Lower(cells[1]); mode == "dhcp") {
    row.Dhcp = true;
  } else if (mode == "static") {
    row.Dhcp = false;
  } else if (!cells[1].empty()) {
    return "mode must be dhcp, static or empty, not \"" + cells[1] + "\"";
  }
  row.Ip = cells[2];
  row.Mask = cells[3];
  row.Gateway = cells[4];
  row.PJLink = cells[5];
  for (SettingsField field : SettingsFields) {
    const std::string& cell = Cell(row, field);
    if (!cell.empty() && !IsValidIpText(Utf16(cell))) {
      return FieldName(field) + " \"" + cell + "\": " + AddressTextFault(cell);
    }
  }
  return std::nullopt;
}

} // namespace

ReadResult<std::vector<PlanRow>> ParsePlan(const std::string& text, std::vector<std::string>* ignoredColumns) {
  if (IsSavedList(text)) {
    return PlanOfSavedList(text);
  }
  std::vector<PlanRow> rows;
  std::map<MacAddress, int> macLines;
  CsvLineReader lines(text);
  std::string line;
  auto refuse = [&](std::string message) {
    return Plan{{}, ReadError{std::max(lines.Number(), 1), std::move(message)}};
  };
  // Without a header row the cells are in the plan's order; with one, the
  // header names them, in any order and any case.
  PlanColumns columns = {0, 1, 2, 3, 4, 5};
  std::vector<std::string> header;
  for (std::size_t k = 0; k < PlanOrder.size(); ++k) {
    header.emplace_back(PlanColumn(k));
  }
  bool headerSeen = false;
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
    // A first row that names a column, and is no controller's row, is the header.
    if (rows.empty() && !headerSeen && !ParseMacText(cells[0]) &&
        std::ranges::any_of(cells, [](const std::string& cell) { return ColumnOf(cell).has_value(); })) {
      headerSeen = true;
      if (auto fault = ReadHeader(cells, columns, ignoredColumns)) {
        return refuse(*std::move(fault));
      }
      header = cells;
      continue;
    }
    if (cells.size() != header.size()) {
      return refuse("expected " + std::to_string(header.size()) + " cells (" + CellNames(header) + "), found " +
                    std::to_string(cells.size()));
    }
    std::array<std::string, PlanOrder.size()> named;
    for (std::size_t k = 0; k < named.size(); ++k) {
      named[k] = columns[k] ? cells[*columns[k]] : std::string();
    }
    PlanRow row;
    row.Line = lines.Number();
    if (auto fault = ReadRow(named, row)) {
      return refuse(*std::move(fault));
    }
    if (const auto [it, added] = macLines.emplace(row.Mac, row.Line); !added) {
      return refuse(named[0] + " is already planned on line " + std::to_string(it->second));
    }
    rows.push_back(row);
  }
  if (rows.empty() && WithoutByteOrderMark(text).find_first_not_of(" \t\r\n") != std::string::npos) {
    return refuse("the plan has no rows");
  }
  return {rows, std::nullopt};
}

std::string RefusalText(const PlanRefusal& refusal, const std::string& label) {
  return label + " \"" + refusal.Value + "\"" + (refusal.Current ? " (the controller's current value)" : "") + ": " +
         refusal.Reason;
}

namespace {

// A plan held against the controllers found, one rule after the other.
class PlanChecker {
public:
  PlanChecker(const std::vector<PlanRow>& rows, const std::vector<DiscoveryPacket>& found, const SiteSegments& where)
      : rows_(rows), found_(found), where_(where), texts_(rows.size()), settings_(rows.size()) {
    for (const auto& [adapter, address] : where.ThisPc) {
      thisPc_.push_back(address);
    }
  }

  PlanCheck Run() {
    for (const auto rule :
         {&PlanChecker::EachRow, &PlanChecker::LeftAlone, &PlanChecker::Clashes, &PlanChecker::Rings}) {
      if (auto refusal = (this->*rule)()) {
        return {{}, {}, std::move(refusal)};
      }
    }
    return {std::move(changes_), std::move(heldBy_), std::nullopt};
  }

private:
  std::span<const unsigned> HeardOf(const DiscoveryPacket* record) const {
    return record != nullptr && !where_.HeardThrough.empty()
               ? std::span<const unsigned>(where_.HeardThrough[static_cast<std::size_t>(record - found_.data())])
               : std::span<const unsigned>();
  }

  // Each row, its empty cells taken from its controller: the settings rule,
  // no address for a controller that stays on DHCP, and no two rows that end
  // static with one IP address.
  std::optional<PlanRefusal> EachRow() {
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      const PlanRow& row = rows_[i];
      const DiscoveryPacket* record = FindRecord(found_, row.Mac);
      NetworkSettingsText settings =
          record != nullptr ? SettingsText(ReadNetworkSettings(*record)) : NetworkSettingsText{};
      settings.Dhcp = row.Dhcp.value_or(settings.Dhcp);
      for (SettingsField field : SettingsFields) {
        if (!Cell(row, field).empty()) {
          FieldOf(settings, field) = Utf16(Cell(row, field));
        }
      }
      const auto text = [&](SettingsField field) { return Utf8(FieldOf(settings, field)); };
      if (record != nullptr && settings.Dhcp) {
        for (SettingsField field : {SettingsField::Ip, SettingsField::Mask, SettingsField::Gateway}) {
          if (!Cell(row, field).empty()) {
            return PlanRefusal{i, field, Cell(row, field), false,
                               "is given, but the controller stays on DHCP and would not use it"};
          }
        }
      }
      const SettingsCheck checked = CheckSettingsText(settings);
      if (const auto invalid = record != nullptr ? checked.Invalid : std::nullopt) {
        return PlanRefusal{i, *invalid, text(*invalid), Cell(row, *invalid).empty(), FieldFault(*invalid, settings)};
      }
      // A row whose controller was not found is not sent, but the static
      // address it names still counts.
      const bool endsStatic = record != nullptr ? !settings.Dhcp : row.Dhcp == false && !row.Ip.empty();
      if (endsStatic) {
        const StaticIp ip{i, text(SettingsField::Ip), row.Ip.empty(), HeardOf(record)};
        const auto [first, last] = staticIps_.equal_range(checked.Values.Ip);
        for (auto other = first; other != last; ++other) {
          if (OnOneSegment(other->second.Heard, ip.Heard)) {
            return PlanRefusal{i, SettingsField::Ip, ip.Text, ip.Current,
                               "is also the IP address planned on line " +
                                   std::to_string(rows_[other->second.Row].Line)};
          }
        }
        staticIps_.emplace(checked.Values.Ip, ip);
      }
      if (record == nullptr) {
        changes_.emplace_back();
        continue;
      }
      DiscoveryPacket change = *record;
      WriteNetworkSettings(change, checked.Values);
      changes_.push_back({change});
      texts_[i] = settings;
      settings_[i] = checked.Values;
    }
    return std::nullopt;
  }

  // No row ends at the IP address of a found controller the plan leaves alone.
  std::optional<PlanRefusal> LeftAlone() {
    std::set<MacAddress> planned;
    for (const PlanRow& row : rows_) {
      planned.insert(row.Mac);
    }
    for (const DiscoveryPacket& record : found_) {
      const MacAddress mac = MacOf(record);
      if (planned.count(mac) != 0) {
        continue;
      }
      const auto [first, last] = staticIps_.equal_range(ReadNetworkSettings(record).Ip);
      for (auto taken = first; taken != last; ++taken) {
        const StaticIp& ip = taken->second;
        if (OnOneSegment(ip.Heard, HeardOf(&record))) {
          return PlanRefusal{ip.Row, SettingsField::Ip, ip.Text, ip.Current,
                             "is the IP address of controller " + Utf8(FormatMac(mac)) + ", which is left as it is"};
        }
      }
    }
    return std::nullopt;
  }

  // Each controller's settings against every other one as the plan leaves it.
  std::optional<PlanRefusal> Clashes() {
    std::vector<DiscoveryPacket> after = found_;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      if (changes_[i].Record) {
        after[static_cast<std::size_t>(FindRecord(found_, rows_[i].Mac) - found_.data())] = *changes_[i].Record;
      }
    }
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      if (!changes_[i].Record) {
        continue;
      }
      const OtherControllers others{after, rows_[i].Mac, where_.HeardThrough, HeardOf(FindRecord(found_, rows_[i].Mac)),
                                    thisPc_};
      if (const auto clash = FirstInvalidField(settings_[i], others)) {
        return PlanRefusal{i, *clash, Utf8(FieldOf(texts_[i], *clash)), Cell(rows_[i], *clash).empty(),
                           ClashReason(*clash, FieldOf(settings_[i], *clash), others, where_)};
      }
    }
    return std::nullopt;
  }

  // Rows that wait for each other's addresses in a ring.
  std::optional<PlanRefusal> Rings() {
    heldBy_ = HoldersOfNewIps(rows_, found_, changes_, [this](const DiscoveryPacket* r) { return HeardOf(r); });
    const auto ring = RowsInARing(heldBy_);
    if (!ring) {
      return std::nullopt;
    }
    std::string lines;
    for (const std::size_t row : *ring) {
      AppendListed(lines, std::to_string(rows_[row].Line));
    }
    const std::size_t first = ring->front();
    return PlanRefusal{first, SettingsField::Ip, Utf8(FieldOf(texts_[first], SettingsField::Ip)),
                       rows_[first].Ip.empty(),
                       "is held now by the controller of another row, and the rows on lines " + lines +
                           " each take an address another of them holds (a swap): one would have to take it while "
                           "it is still held. Do it in two plans: first move one of them to a free address, then "
                           "the others"};
  }

  const std::vector<PlanRow>& rows_;
  const std::vector<DiscoveryPacket>& found_;
  const SiteSegments& where_;
  std::vector<NetworkSettingsText> texts_; // per row, as planned
  std::vector<NetworkSettings> settings_;  // per row, as planned
  std::multimap<std::uint32_t, StaticIp> staticIps_;
  std::vector<std::uint32_t> thisPc_; // every address of this PC
  std::vector<PlannedChange> changes_;
  std::vector<std::vector<std::size_t>> heldBy_;
};

} // namespace

PlanCheck CheckPlan(const std::vector<PlanRow>& rows, const std::vector<DiscoveryPacket>& found,
                    const SiteSegments& where) {
  return PlanChecker(rows, found, where).Run();
}

} // namespace tessaro
