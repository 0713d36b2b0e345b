// Holding a plan against the controllers a search found, one rule after the
// other.

#include "site_plan.h"

#include "address_text.h"
#include "clash_index.h"
#include "device_row.h"
#include "record_text.h"
#include "settings_faults.h"
#include "text_encoding.h"

#include <algorithm>
#include <map>
#include <set>

namespace tessaro {

namespace {

// Why an address clashes: the other controller that holds it, as the plan
// leaves it, and in which field, or the adapter of this PC that has it.
std::string ClashReason(SettingsField field, std::uint32_t address, const OtherControllers& others,
                        std::span<const Adapter> thisPc) {
  const auto clash = FindClash(field, address, others);
  if (!clash) {
    return "clashes with another controller"; // the rule passed it alone
  }
  if (clash->ThisPc) {
    for (const Adapter& own : thisPc) {
      if (own.Address == address) {
        return "is the address of this PC's network adapter " + AdapterText(own);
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
      if (j != i && OnOneSegment(heardOf(rows[i].Mac), heardOf(rows[j].Mac))) {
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
  PlanChecker(const std::vector<PlanRow>& rows, std::span<const FoundController> found, std::span<const Adapter> thisPc)
      : rows_(rows), found_(found), thisPc_(thisPc), texts_(rows.size()), settings_(rows.size()) {
    for (const Adapter& own : thisPc) {
      thisPcAddresses_.push_back(own.Address);
    }
    for (std::size_t i = 0; i < found.size(); ++i) {
      places_.emplace(MacOf(found[i].Record), i);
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
    return place ? &found_[*place].Record : nullptr;
  }

  // Where the controller of this MAC was heard; none when unknown.
  std::span<const unsigned> HeardOf(const MacAddress& mac) const {
    const auto place = PlaceOf(mac);
    return place ? std::span<const unsigned>(found_[*place].HeardThrough) : std::span<const unsigned>();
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
                             row.Listed ? std::string("is listed, but the row's DHCP is \"")
                                                  .append(Utf8(DhcpCellOn))
                                                  .append("\", which keeps the controller on DHCP and drops it ") +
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
      const StaticIp ip{i, text(SettingsField::Ip), row.Ip.empty(), HeardOf(row.Mac)};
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
    for (const FoundController& controller : found_) {
      const MacAddress mac = MacOf(controller.Record);
      if (planned.count(mac) != 0) {
        continue;
      }
      const auto [first, last] = staticIps_.equal_range(ReadNetworkSettings(controller.Record).Ip);
      for (auto taken = first; taken != last; ++taken) {
        const StaticIp& ip = taken->second;
        if (OnOneSegment(ip.Heard, HeardOf(mac))) {
          Refuse({ip.Row, SettingsField::Ip, ip.Text, ip.Current,
                  "is the IP address of controller " + Utf8(FormatMac(mac)) + ", which is left as it is"});
        }
      }
    }
  }

  // Each controller's settings against every other one as the plan leaves it.
  void Clashes() {
    std::vector<FoundController> after(found_.begin(), found_.end());
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      if (changes_[i].Record && refusedRows_.count(i) == 0) {
        after[*PlaceOf(rows_[i].Mac)].Record = *changes_[i].Record;
      }
    }
    const ClashIndex index(after);
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      if (!changes_[i].Record || refusedRows_.count(i) != 0) {
        continue;
      }
      const OtherControllers others{after, rows_[i].Mac, HeardOf(rows_[i].Mac), thisPcAddresses_, &index};
      if (const auto clash = FirstInvalidField(settings_[i], others)) {
        Refuse({i, *clash, Utf8(FieldOf(texts_[i], *clash)), Cell(rows_[i], *clash).empty(),
                ClashReason(*clash, FieldOf(settings_[i], *clash), others, thisPc_)});
      }
    }
  }

  // Rows that wait for each other's addresses in a ring.
  void Rings() {
    heldBy_ = HoldersOfNewIps(
        rows_, changes_, [this](const MacAddress& mac) { return RecordOf(mac); },
        [this](const MacAddress& mac) { return HeardOf(mac); });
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
  std::span<const FoundController> found_;
  std::span<const Adapter> thisPc_;
  std::map<MacAddress, std::size_t> places_; // of found_, by MAC
  std::vector<NetworkSettingsText> texts_;   // per row, as planned
  std::vector<NetworkSettings> settings_;    // per row, as planned
  std::multimap<std::uint32_t, StaticIp> staticIps_;
  std::vector<std::uint32_t> thisPcAddresses_;
  std::vector<PlannedChange> changes_;
  std::vector<std::vector<std::size_t>> heldBy_;
  std::vector<PlanRefusal> refusals_;
  std::set<std::size_t> refusedRows_;
};

} // namespace

PlanCheck CheckPlan(const std::vector<PlanRow>& rows, std::span<const FoundController> found,
                    std::span<const Adapter> thisPc) {
  return PlanChecker(rows, found, thisPc).Run();
}

} // namespace tessaro
