/*
 * Shows the controllers of a store as table rows. order_ maps each row to a place in the store,
 * and cells are formatted from the store's record when the view asks for them. The store has to
 * hold a change before StoreChanged is called, because sorting the row in reads the record there.
 * A sort or a moved row rearranges only order_, while places stay as they are, so unknown_ can be
 * keyed by place.
 */
#include "device_list_model.h"

#include "device_list.h"
#include "network_settings.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace tessaro::ui {

DeviceListModel::DeviceListModel(const ControllerStore& store, AdaptersText adaptersText, QObject* parent)
    : QAbstractTableModel(parent), store_(store), adaptersText_(std::move(adaptersText)) {}

// The blank row stands after the controllers' rows, counts in rowCount but not in order_, and
// stays until StoreEmptied.
void DeviceListModel::ShowBlankRow() {
  beginResetModel();
  blankRow_ = true;
  endResetModel();
}

// The sort column is kept, so controllers added afterwards are sorted in as they arrive.
void DeviceListModel::StoreEmptied() {
  beginResetModel();
  blankRow_ = false;
  order_.clear();
  unknown_.clear();
  endResetModel();
}

void DeviceListModel::StoreChanged(const StoreChange& change) {
  if (change.Added) {
    // Unsorted, a new row goes to the end. RowOf then takes the place itself as the row, which
    // holds only while places are added as 0, 1, 2 and so on.
    const int row = sortColumn_ < 0 ? static_cast<int>(order_.size()) : SortedRowFor(change.Place);
    beginInsertRows({}, row, row);
    order_.insert(order_.begin() + row, change.Place);
    endInsertRows();
    return;
  }
  int row = RowOf(change.Place);
  if (row < 0) {
    return;
  }
  if (sortColumn_ >= 0) {
    // Taken out, the others stay sorted, and the row goes where it now belongs.
    order_.erase(order_.begin() + row);
    // SortedRowFor searches order_ by halves, so the changed row must be out of it: its new key
    // could break the order the search relies on.
    const int to = SortedRowFor(change.Place);
    // Put back for now, since beginMoveRows has to be called while the model still shows the old
    // order. Qt names the target as the row to insert before, counted with the moved row in place:
    // from row 1 to row 3 the target is 4, while a move up needs no such step.
    order_.insert(order_.begin() + row, change.Place);
    if (to != row && beginMoveRows({}, row, row, {}, to > row ? to + 1 : to)) {
      order_.erase(order_.begin() + row);
      order_.insert(order_.begin() + to, change.Place);
      endMoveRows();
      row = to;
    }
  }
  emit dataChanged(index(row, 0), index(row, ListColumnCount - 1));
}

void DeviceListModel::ShowAddressesUnknown(std::size_t place, const DiscoveryPacket& sent) {
  // CellText hides the addresses only while the store's record equals the first of these two. Once
  // a different record arrives the entry no longer applies, though it stays in the map.
  unknown_[place] = {store_.Found()[place].Record, sent};
  // Its DHCP cell may sort it elsewhere now.
  StoreChanged({place, false});
}

void DeviceListModel::SortBy(int column, Qt::SortOrder order) {
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  sortColumn_ = column;
  sortOrder_ = order;
  // The blank row, which shows no controller, stays where it is.
  const QModelIndexList before = persistentIndexList();
  // Persistent indexes, such as a view's selection, must follow their controllers, so each is
  // remembered by place before the rows are rearranged.
  std::vector<std::optional<std::size_t>> placesBefore;
  placesBefore.reserve(static_cast<std::size_t>(before.size()));
  for (const QModelIndex& kept : before) {
    placesBefore.push_back(kept.row() < static_cast<int>(order_.size()) ? std::optional(PlaceAt(kept.row()))
                                                                        : std::nullopt);
  }
  if (column < 0) {
    // Without a sort column, ascending places restore the order heard.
    std::ranges::sort(order_);
  } else {
    // Each key once: a text key costs a row's formatting.
    std::vector<std::pair<SortKey, std::size_t>> keyed;
    keyed.reserve(order_.size());
    for (const std::size_t place : order_) {
      keyed.emplace_back(KeyOf(place), place);
    }
    std::ranges::sort(keyed,
                      [this](const auto& a, const auto& b) { return Before(a.first, a.second, b.first, b.second); });
    std::ranges::transform(keyed, order_.begin(), [](const auto& entry) { return entry.second; });
  }
  // The reverse of order_, from place to row. If order_ becomes 2, 0, 1, this holds 1, 2, 0, and
  // an index kept for place 0 goes to row 1.
  std::vector<int> rowOfPlace(store_.Found().size(), -1);
  for (std::size_t row = 0; row < order_.size(); ++row) {
    rowOfPlace[order_[row]] = static_cast<int>(row);
  }
  QModelIndexList after;
  after.reserve(before.size());
  for (qsizetype i = 0; i < before.size(); ++i) {
    const std::optional<std::size_t> place = placesBefore[static_cast<std::size_t>(i)];
    after.push_back(place ? index(rowOfPlace[*place], before[i].column()) : before[i]);
  }
  changePersistentIndexList(before, after);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int DeviceListModel::RowOf(std::size_t place) const {
  if (sortColumn_ < 0) {
    return place < order_.size() ? static_cast<int>(place) : -1;
  }
  const auto found = std::ranges::find(order_, place);
  return found != order_.end() ? static_cast<int>(found - order_.begin()) : -1;
}

int DeviceListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(order_.size()) + (blankRow_ ? 1 : 0);
}

Qt::ItemFlags DeviceListModel::flags(const QModelIndex& index) const {
  // The blank row shows no controller: nothing to select.
  return index.isValid() && index.row() < static_cast<int>(order_.size()) ? QAbstractTableModel::flags(index)
                                                                          : Qt::NoItemFlags;
}

int DeviceListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ListColumnCount; }

QVariant DeviceListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(order_.size())) {
    return {};
  }
  const std::size_t place = PlaceAt(index.row());
  switch (role) {
  case Qt::DisplayRole:
    return CellText(place, index.column());
  case Qt::ToolTipRole:
    // The column may cut the information text: its tooltip shows it whole.
    // The other cells name the adapters the controller answered through.
    return PlainToolTip(index.column() == InfoColumn
                            ? CellText(place, InfoColumn)
                            : adaptersText_(store_.Found()[place].HeardThrough, QStringLiteral("\n")));
  default:
    return {};
  }
}

QVariant DeviceListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ListColumnCount) {
    return {};
  }
  // The captions stay English in every language: a copied list is read back
  // by the command line.
  return QString::fromStdU16String(section == AdapterColumn ? AdapterCaption : DeviceColumnCaptions[section]);
}

QString DeviceListModel::CellText(std::size_t place, int column) const {
  const FoundController& found = store_.Found()[place];
  if (column == AdapterColumn) {
    return adaptersText_(found.HeardThrough, QStringLiteral(", "));
  }
  const auto unknown = unknown_.find(place);
  const bool addressesUnknown = unknown != unknown_.end() && unknown->second.Before == found.Record;
  if (addressesUnknown && (column == IpColumn || column == MaskColumn || column == GatewayColumn)) {
    return QStringLiteral("???");
  }
  // While the addresses are unknown, the remaining cells show the record that was sent, not the
  // one in the store.
  const DeviceRow row = MakeDeviceRow(static_cast<int>(place), addressesUnknown ? unknown->second.Sent : found.Record);
  return QString::fromStdU16String(row[static_cast<std::size_t>(column)]);
}

// Number columns fill the first part and leave the text empty, other columns the reverse, so
// Before can compare both kinds alike. Address keys come from the store's record even while their
// cells show question marks.
DeviceListModel::SortKey DeviceListModel::KeyOf(std::size_t place) const {
  const DiscoveryPacket& record = store_.Found()[place].Record;
  const NetworkSettings settings = ReadNetworkSettings(record);
  switch (sortColumn_) {
  case NoColumn:
    return {place, {}};
  case MacColumn: {
    // The first byte ends up highest: 0x02 followed by 0x05 gives 0x0205, so MACs sort byte by
    // byte from the left.
    std::uint64_t mac = 0;
    for (const std::uint8_t byte : MacBytes(record)) {
      mac = mac << 8 | byte;
    }
    return {mac, {}};
  }
  case IpColumn:
    return {settings.Ip, {}};
  case MaskColumn:
    return {settings.Mask, {}};
  case GatewayColumn:
    return {settings.Gateway, {}};
  case PjlinkColumn:
    return {settings.PJLink, {}};
  default:
    return {0, CellText(place, sortColumn_)};
  }
}

bool DeviceListModel::Before(const SortKey& a, std::size_t placeA, const SortKey& b, std::size_t placeB) const {
  // Equal keys keep the order heard, whichever way the column is sorted.
  if (a.Value == b.Value && a.Text == b.Text) {
    return placeA < placeB;
  }
  // Negating works for descending order only because equal keys have returned above; otherwise
  // each of two equal rows would come before the other, which a sort must not be told.
  const bool less = a.Value != b.Value ? a.Value < b.Value : a.Text < b.Text;
  return sortOrder_ == Qt::AscendingOrder ? less : !less;
}

int DeviceListModel::SortedRowFor(std::size_t place) const {
  // Made once, because the search compares this place at each step; the other rows' keys are made
  // only when the search reaches them.
  const SortKey key = KeyOf(place);
  const auto at = std::ranges::upper_bound(order_, place, [&](std::size_t a, std::size_t b) {
    return Before(a == place ? key : KeyOf(a), a, b == place ? key : KeyOf(b), b);
  });
  return static_cast<int>(at - order_.begin());
}

} // namespace tessaro::ui
