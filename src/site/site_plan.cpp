#include "site_plan.h"

#include "address_text.h"
#include "clash_index.h"
#include "csv.h"
#include "list_fields.h"
#include "plan_columns.h"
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

namespace {

std::string AcceptedColumns() {
  std::string text = "the columns are mac (required)";
  for (std::size_t k = 1; k < PlanOrder.size(); ++k) {
    text += (k + 1 < PlanOrder.size() ? ", " : " and ") + std::string(PlanColumn(k));
  }
  return text + " (see tessaro2-cli apply --help for the other names they take)";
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
template <class RecordOf, class HeardOf>
std::vector<std::vector<std::size_t>> HoldersOfNewIps(const std::vector<PlanRow>& rows,
                                                      const std::vector<PlannedChange>& changes, RecordOf recordOf,
                                                      HeardOf heardOf) {
  // Each row's controller once, and the rows by the IP address theirs has now.
  std::vector<const DiscoveryPacket*> records(rows.size());
  std::multimap<std::uint32_t, std::size_t> rowsByIp;
  for (std::size_t j = 0; j < rows.size(); ++j) {
    records[j] = recordOf(rows[j].Mac);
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
Plan PlanOfSavedList(const std::string& text, std::vector<std::string>& ignored) {
  auto list = ParseSavedList(text, &ignored);
  if (list.Error) {
    return {{}, list.Error, std::move(list.More)};
  }
  std::vector<PlanRow> rows;
  for (const SavedController& saved : list.Value) {
    const NetworkSettingsText settings = SettingsText(ReadNetworkSettings(saved.Record));
    PlanRow row;
    row.Line = saved.Line;
    row.Mac = MacOf(saved.Record);
    row.Dhcp = settings.Dhcp;
    row.Listed = true;
    for (std::size_t f = 0; f < SettingsFields.size(); ++f) {
      const SettingsField field = SettingsFields[f];
      // A DHCP row's addresses too: the check refuses one that differs from
      // what its controller reports, which the row would drop.
      if (!saved.Blank[f]) {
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

// The plan's columns a header row names; the fault when it names one twice,
// has no mac, names a column close to a plan's that it is not, or sets
// nothing. Other columns (a room, a note, the saved list's number or
// information, an old address: the technician's, not the plan's) are added to
// `ignored`.
std::optional<std::string> ReadHeader(const std::vector<std::string>& cells, PlanColumns& columns,
                                      std::vector<std::string>& ignored) {
  columns = {};
  std::string near;
  for (std::size_t c = 0; c < cells.size(); ++c) {
    const auto column = ColumnOf(cells[c]);
    if (!column) {
      if (const auto close = NearColumnOf(cells[c])) {
        AppendListed(near, Quoted(cells[c]) + " (did you mean " + std::string(PlanColumn(*close)) +
                               (*close == 1 ? ", which holds dhcp or static?)" : "?)"));
      } else if (!cells[c].empty()) {
        ignored.push_back(cells[c]);
      }
      continue;
    }
    if (columns[*column]) {
      return "columns " + Quoted(cells[*columns[*column]]) + " and " + Quoted(cells[c]) + " both name the plan's " +
             std::string(PlanColumn(*column)) + " column";
    }
    columns[*column] = c;
  }
  if (!near.empty()) {
    return "the header row names columns that are not a plan's: " + near + "; " + AcceptedColumns();
  }
  if (!columns[0]) {
    return "no column \"mac\" in the header row; " + AcceptedColumns();
  }
  if (std::ranges::none_of(columns.begin() + 1, columns.end(), [](const auto& column) { return column.has_value(); })) {
    std::string names;
    for (const std::string& name : ignored) {
      AppendListed(names, Quoted(name));
    }
    std::string fault = "the plan sets nothing: its header row names no column to set";
    if (!names.empty()) {
      fault += " (it names " + names + ", which are not a plan's)";
    }
    return fault + "; " + AcceptedColumns();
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

// A plan's rows; every row at fault is named, each on its line.
Plan PlanOfRows(const std::string& text, std::vector<std::string>& ignored) {
  Plan plan;
  std::map<MacAddress, int> macLines;
  CsvLineReader lines(text);
  std::string line;
  auto refuse = [&](std::string message) {
    return Plan{{}, ReadError{std::max(lines.Number(), 1), std::move(message)}};
  };
  const auto fault = [&](std::string message) { plan.Fault({std::max(lines.Number(), 1), std::move(message)}); };
  // Without a header row the cells are in the plan's order; with one, the
  // header names them, in any order and any case.
  PlanColumns columns = {0, 1, 2, 3, 4, 5};
  std::vector<std::string> header;
  for (std::size_t k = 0; k < PlanOrder.size(); ++k) {
    header.emplace_back(PlanColumn(k));
  }
  bool headerSeen = false;
  bool rowSeen = false;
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
    const bool first = !rowSeen && !headerSeen;
    rowSeen = true;
    // A first row that names a column, and is no controller's row, is the header.
    if (first && !ParseMacText(cells[0])) {
      if (std::ranges::none_of(cells, [](const std::string& cell) { return ColumnOf(cell) || NearColumnOf(cell); })) {
        return refuse("the first row is neither a header row that names a plan's columns nor a controller's row (" +
                      Quoted(cells[0]) + " is not a MAC address); " + AcceptedColumns());
      }
      headerSeen = true;
      if (auto headerFault = ReadHeader(cells, columns, ignored)) {
        return refuse(*std::move(headerFault));
      }
      header = cells;
      continue;
    }
    if (cells.size() != header.size()) {
      fault("expected " + std::to_string(header.size()) + " cells (" + VisibleText(CellNames(header)) + "), found " +
            std::to_string(cells.size()));
      continue;
    }
    std::array<std::string, PlanOrder.size()> named;
    for (std::size_t k = 0; k < named.size(); ++k) {
      named[k] = columns[k] ? cells[*columns[k]] : std::string();
    }
    PlanRow row;
    row.Line = lines.Number();
    auto rowFault = ReadRow(named, row);
    // A row at fault keeps its MAC too, so that a second row for it is named
    // in the same run.
    if (const auto mac = ParseMacText(named[0])) {
      if (const auto [it, added] = macLines.emplace(*mac, row.Line); !added && !rowFault) {
        rowFault = named[0] + " is already planned on line " + std::to_string(it->second);
      }
    }
    if (rowFault) {
      fault(*std::move(rowFault));
      continue;
    }
    plan.Value.push_back(row);
  }
  if (plan.Error) {
    plan.Value.clear();
    return plan;
  }
  if (plan.Value.empty() && WithoutByteOrderMark(text).find_first_not_of(" \t\r\n") != std::string::npos) {
    return refuse("the plan has no rows");
  }
  return plan;
}

} // namespace

ReadResult<std::vector<PlanRow>> ParsePlan(const std::string& text, std::vector<std::string>* ignoredColumns) {
  std::vector<std::string> ignored;
  Plan plan = IsSavedList(text) ? PlanOfSavedList(text, ignored) : PlanOfRows(text, ignored);
  if (ignoredColumns != nullptr) {
    *ignoredColumns = std::move(ignored);
  }
  return plan;
}

std::string RefusalText(const PlanRefusal& refusal, const std::string& label) {
  return label + " \"" + refusal.Value + "\"" + (refusal.Current ? " (the controller's current value)" : "") + ": " +
         refusal.Reason;
}

namespace {

// A plan held against the controllers found, one rule after the other, each
// row refused once at most: a refused row's controller counts as left as it
// is for the rules after it, so that one run names every row at fault.
class PlanChecker {
public:
  PlanChecker(const std::vector<PlanRow>& rows, const std::vector<DiscoveryPacket>& found, const SiteSegments& where)
      : rows_(rows), found_(found), where_(where), texts_(rows.size()), settings_(rows.size()) {
    for (const auto& [adapter, address] : where.ThisPc) {
      thisPc_.push_back(address);
    }
    for (std::size_t i = 0; i < found.size(); ++i) {
      places_.emplace(MacOf(found[i]), i);
    }
  }

  PlanCheck Run() {
    EachRow();
    LeftAlone();
    Clashes();
    // The order of the rows' turns is only worth finding for a plan that passes.
    if (refusals_.empty()) {
      Rings();
    }
    if (!refusals_.empty()) {
      std::ranges::stable_sort(refusals_, {}, &PlanRefusal::Row);
      return {{}, {}, std::move(refusals_)};
    }
    return {std::move(changes_), std::move(heldBy_), {}};
  }

private:
  std::optional<std::size_t> PlaceOf(const MacAddress& mac) const {
    const auto place = places_.find(mac);
    return place != places_.end() ? std::optional(place->second) : std::nullopt;
  }

  const DiscoveryPacket* RecordOf(const MacAddress& mac) const {
    const auto place = PlaceOf(mac);
    return place ? &found_[*place] : nullptr;
  }

  std::span<const unsigned> HeardOf(const DiscoveryPacket* record) const {
    return record != nullptr && !where_.HeardThrough.empty()
               ? std::span<const unsigned>(where_.HeardThrough[static_cast<std::size_t>(record - found_.data())])
               : std::span<const unsigned>();
  }

  // Each row, its empty cells taken from its controller: the settings rule,
  // no address for a controller that stays on DHCP other than the one it
  // reports, and no two rows that end static with one IP address.
  void EachRow() {
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      if (auto refusal = Row(i)) {
        Refuse(*std::move(refusal));
        changes_.resize(i + 1); // nothing to send
      }
    }
  }

  void Refuse(PlanRefusal refusal) {
    if (refusedRows_.insert(refusal.Row).second) {
      refusals_.push_back(std::move(refusal));
    }
  }

  std::optional<PlanRefusal> Row(std::size_t i) {
    const PlanRow& row = rows_[i];
    const DiscoveryPacket* record = RecordOf(row.Mac);
    const NetworkSettingsText current =
        record != nullptr ? SettingsText(ReadNetworkSettings(*record)) : NetworkSettingsText{};
    NetworkSettingsText settings = current;
    settings.Dhcp = row.Dhcp.value_or(settings.Dhcp);
    for (SettingsField field : SettingsFields) {
      if (!Cell(row, field).empty()) {
        FieldOf(settings, field) = Utf16(Cell(row, field));
      }
    }
    const auto text = [&](SettingsField field) { return Utf8(FieldOf(settings, field)); };
    // An address that is the controller's own changes nothing; another would
    // be dropped without a word. A saved list's DHCP row of a controller that
    // is static now lists the lease it had, and puts it back on DHCP.
    if (record != nullptr && settings.Dhcp && (!row.Listed || current.Dhcp)) {
      for (SettingsField field : {SettingsField::Ip, SettingsField::Mask, SettingsField::Gateway}) {
        const std::string& cell = Cell(row, field);
        if (!cell.empty() && ParseIpv4Text(Utf16(cell)) != ParseIpv4Text(FieldOf(current, field))) {
          std::string reports = "(it reports "; // appended, as AppendListed explains
          reports += Utf8(FieldOf(current, field));
          reports += ')';
          return PlanRefusal{i, field, cell, false,
                             row.Listed ? "is listed, but the row's DHCP is \"Yes\", which keeps the controller on "
                                          "DHCP and drops it " +
                                              reports +
                                              ": empty the address cells to keep DHCP, or the DHCP cell to give it "
                                              "this address"
                                        : "is given, but with DHCP the controller would not use it " + reports +
                                              "; make the row static to give it this address"};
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
                             "is also the IP address planned on line " + std::to_string(rows_[other->second.Row].Line)};
        }
      }
      staticIps_.emplace(checked.Values.Ip, ip);
    }
    if (record == nullptr) {
      changes_.emplace_back();
      return std::nullopt;
    }
    DiscoveryPacket change = *record;
    WriteNetworkSettings(change, checked.Values);
    changes_.push_back({change});
    texts_[i] = settings;
    settings_[i] = checked.Values;
    return std::nullopt;
  }

  // No row ends at the IP address of a found controller the plan leaves alone.
  void LeftAlone() {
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
          Refuse({ip.Row, SettingsField::Ip, ip.Text, ip.Current,
                  "is the IP address of controller " + Utf8(FormatMac(mac)) + ", which is left as it is"});
        }
      }
    }
  }

  // Each controller's settings against every other one as the plan leaves it.
  void Clashes() {
    std::vector<DiscoveryPacket> after = found_;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      if (changes_[i].Record && refusedRows_.count(i) == 0) {
        after[*PlaceOf(rows_[i].Mac)] = *changes_[i].Record;
      }
    }
    const ClashIndex index(after);
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      if (!changes_[i].Record || refusedRows_.count(i) != 0) {
        continue;
      }
      const OtherControllers others{after,   rows_[i].Mac, where_.HeardThrough, HeardOf(RecordOf(rows_[i].Mac)),
                                    thisPc_, &index};
      if (const auto clash = FirstInvalidField(settings_[i], others)) {
        Refuse({i, *clash, Utf8(FieldOf(texts_[i], *clash)), Cell(rows_[i], *clash).empty(),
                ClashReason(*clash, FieldOf(settings_[i], *clash), others, where_)});
      }
    }
  }

  // Rows that wait for each other's addresses in a ring.
  void Rings() {
    heldBy_ = HoldersOfNewIps(
        rows_, changes_, [this](const MacAddress& mac) { return RecordOf(mac); },
        [this](const DiscoveryPacket* r) { return HeardOf(r); });
    const auto ring = RowsInARing(heldBy_);
    if (!ring) {
      return;
    }
    std::string lines;
    for (const std::size_t row : *ring) {
      AppendListed(lines, std::to_string(rows_[row].Line));
    }
    const std::size_t first = ring->front();
    Refuse({first, SettingsField::Ip, Utf8(FieldOf(texts_[first], SettingsField::Ip)), rows_[first].Ip.empty(),
            "is held now by the controller of another row, and the rows on lines " + lines +
                " each take an address another of them holds (a swap): one would have to take it while "
                "it is still held. Do it in two plans: first move one of them to a free address, then "
                "the others"});
  }

  const std::vector<PlanRow>& rows_;
  const std::vector<DiscoveryPacket>& found_;
  const SiteSegments& where_;
  std::map<MacAddress, std::size_t> places_; // of found_, by MAC
  std::vector<NetworkSettingsText> texts_;   // per row, as planned
  std::vector<NetworkSettings> settings_;    // per row, as planned
  std::multimap<std::uint32_t, StaticIp> staticIps_;
  std::vector<std::uint32_t> thisPc_; // every address of this PC
  std::vector<PlannedChange> changes_;
  std::vector<std::vector<std::size_t>> heldBy_;
  std::vector<PlanRefusal> refusals_;
  std::set<std::size_t> refusedRows_;
};

} // namespace

PlanCheck CheckPlan(const std::vector<PlanRow>& rows, const std::vector<DiscoveryPacket>& found,
                    const SiteSegments& where) {
  return PlanChecker(rows, found, where).Run();
}

} // namespace tessaro
