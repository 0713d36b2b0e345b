#pragma once

// The window's list as a model over the controllers a search heard: one row
// per controller of the store, in the order heard or sorted by a column. A
// reply touches only its own row, so a site of a thousand controllers fills
// as quickly as one of six.

#include "controller_store.h"
#include "device_row.h"

#include <QAbstractTableModel>

#include <cstddef>
#include <functional>
#include <map>
#include <span>
#include <vector>

namespace tessaro::ui {

class DeviceListModel : public QAbstractTableModel {
public:
  // `adaptersText`: the adapters a controller was heard through as the window
  // names them, joined by the given text.
  using AdaptersText = std::function<QString(std::span<const unsigned>, const QString& between)>;
  DeviceListModel(const ControllerStore& store, AdaptersText adaptersText, QObject* parent);

  // One empty row, as the window shows before its network is open.
  void ShowBlankRow();

  // Follow the store: emptied (the blank row too), a controller added or
  // changed (as the store said). A changed row moves to its place when the
  // list is sorted.
  void StoreEmptied();
  void StoreChanged(const StoreChange& change);

  // A DHCP change sent: the row shows "???" for its addresses and the sent
  // DHCP and projector settings until its controller's record changes.
  void ShowAddressesUnknown(std::size_t place, const DiscoveryPacket& sent);

  // Sorts by a column (-1: the order heard); the selection follows its rows.
  void SortBy(int column, Qt::SortOrder order);

  // The store's place of the controller a row shows, and back (-1: none).
  std::size_t PlaceAt(int row) const { return order_[static_cast<std::size_t>(row)]; }
  int RowOf(std::size_t place) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
  // What a row sorts by in the column sorted: the value of a number, an
  // address or a MAC, or the text; then the order heard.
  struct SortKey {
    std::uint64_t Value = 0;
    QString Text;
  };
  SortKey KeyOf(std::size_t place) const;
  bool Before(const SortKey& a, std::size_t placeA, const SortKey& b, std::size_t placeB) const;
  // The row a controller belongs at among the others, sorted.
  int SortedRowFor(std::size_t place) const;
  QString CellText(std::size_t place, int column) const;

  const ControllerStore& store_;
  AdaptersText adaptersText_;
  std::vector<std::size_t> order_; // per row, the store's place it shows
  bool blankRow_ = false;
  int sortColumn_ = -1;
  Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
  // Per place: the DHCP change whose addresses are not known yet, while the
  // record is the one it was sent over.
  struct Unknown {
    DiscoveryPacket Before;
    DiscoveryPacket Sent;
  };
  std::map<std::size_t, Unknown> unknown_;
};

} // namespace tessaro::ui
