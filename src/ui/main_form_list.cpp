// How the window's list shows the device table: its rows, their order, the
// selection kept across a rebuild, and the row that is copied.

#include "main_form.h"

#include "device_list.h"
#include "device_row.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QTableWidget>

#include <algorithm>

namespace tessaro::ui {

void TMainForm::RefreshDeviceList() {
  // The list shows the whole table anew, in the chosen order, with the
  // selected controller still selected.
  const int selectedSlot = SlotToSelect(SelectedSlot());
  ListView1->setColumnHidden(AdapterColumn, adaptersHeard_.size() < 2);
  ListView1->clearSelection();
  ListView1->setCurrentItem(nullptr);
  if (sortColumn_ >= 0) {
    ListView1->sortItems(NoColumn); // row i is slot i again
  }
  ListView1->setRowCount(devices_.DeviceCount());
  for (int i = 0; i < devices_.DeviceCount(); ++i) {
    FillRow(i, i);
  }
  ShowOrderAndSelection(selectedSlot);
}

void TMainForm::RefreshDeviceRow(int slot) {
  // A reply changes one slot: its row alone is written (a new slot is a new
  // row at the end), then put in its place when the list is sorted.
  const int selectedSlot = SlotToSelect(SelectedSlot());
  ListView1->setColumnHidden(AdapterColumn, adaptersHeard_.size() < 2);
  int row = slot;
  if (slot >= ListView1->rowCount()) {
    ListView1->setRowCount(slot + 1);
  } else if (sortColumn_ >= 0) {
    row = RowOfSlot(slot);
  }
  FillRow(row, slot);
  ShowOrderAndSelection(selectedSlot);
}

void TMainForm::FillRow(int row, int slot) {
  // Only cells whose text differs are written.
  const DiscoveryPacket& record = devices_.Slot(slot).Record;
  const DeviceRow texts = MakeDeviceRow(slot, record);
  const QString adaptersTip = PlainToolTip(HeardThroughText(devices_.Slot(slot).HeardThrough, QStringLiteral("\n")));
  for (int c = 0; c < ListColumnCount; ++c) {
    const QString text = c == AdapterColumn ? HeardThroughText(devices_.Slot(slot).HeardThrough, QStringLiteral(", "))
                                            : QString::fromStdU16String(texts[static_cast<std::size_t>(c)]);
    QTableWidgetItem* item = ListView1->item(row, c);
    if (item == nullptr) {
      item = NewDeviceCell();
      ListView1->setItem(row, c, item);
    }
    if (item->text() != text) {
      item->setText(text);
    }
    item->setData(Qt::UserRole, SortKey(c, slot, record));
    // The column may cut the information text: its tooltip shows it whole.
    // The other cells name the adapters the controller answered through.
    const QString tip = c == InfoColumn ? PlainToolTip(text) : adaptersTip;
    if (item->toolTip() != tip) {
      item->setToolTip(tip);
    }
  }
}

void TMainForm::ShowOrderAndSelection(int selectedSlot) {
  // The selected row stays in sight when it was (a sort may move it away),
  // and comes into sight when it is selected again after a search; one the
  // technician scrolled away from stays away. Sideways the list stays where
  // the technician put it.
  const auto inSight = [this](int row) {
    const int top = row >= 0 ? ListView1->rowViewportPosition(row) : -1;
    return row >= 0 && top + ListView1->rowHeight(row) > 0 && top < ListView1->viewport()->height();
  };
  bool keepInSight = inSight(SelectedRow());
  if (sortColumn_ >= 0) {
    ListView1->sortItems(sortColumn_, sortOrder_);
  }
  if (selectedSlot >= 0 && selectedSlot != SelectedSlot()) {
    ListView1->selectRow(RowOfSlot(selectedSlot));
    keepInSight = true;
  }
  if (const int row = SelectedRow(); keepInSight && row >= 0) {
    ListView1->scrollToItem(ListView1->item(row, std::max(0, ListView1->columnAt(0))));
  }
  emit DeviceListChanged();
}

int TMainForm::RowOfSlot(int slot) const {
  for (int row = 0; row < ListView1->rowCount(); ++row) {
    const QTableWidgetItem* number = ListView1->item(row, NoColumn);
    if (number != nullptr && number->data(Qt::UserRole).toInt() == slot) {
      return row;
    }
  }
  return -1;
}

void TMainForm::SortByColumn(int column) {
  // A second click on the same caption reverses the order.
  sortOrder_ = column == sortColumn_ && sortOrder_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
  sortColumn_ = column;
  ListView1->horizontalHeader()->setSortIndicator(sortColumn_, sortOrder_);
  RefreshDeviceList();
}

int TMainForm::SlotToSelect(int selectedSlot) {
  if (selectedSlot >= 0 || !reselect_) {
    return selectedSlot;
  }
  for (int slot = 0; slot < devices_.DeviceCount(); ++slot) {
    const FoundController& found = devices_.Slot(slot);
    if (MacOf(found.Record) == MacOf(reselect_->Record) && OnOneSegment(found.HeardThrough, reselect_->HeardThrough)) {
      reselect_.reset();
      return slot;
    }
  }
  return -1;
}

QString TMainForm::HeardThroughText(std::span<const unsigned> heardThrough, const QString& between) const {
  QStringList texts;
  for (const unsigned index : heardThrough) {
    if (const Adapter* adapter = cycle_.KnownAdapter(index)) {
      texts << QString::fromStdString(AdapterText(*adapter));
    }
  }
  return texts.join(between);
}

void TMainForm::CopySelectedRow() {
  const int row = SelectedRow();
  if (row >= 0) {
    QGuiApplication::clipboard()->setText(RowText(*ListView1, row));
  }
}

int TMainForm::SelectedRow() const {
  const QModelIndexList rows = ListView1->selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.front().row();
}

int TMainForm::SelectedSlot() const {
  const int row = SelectedRow();
  const QTableWidgetItem* number = row >= 0 ? ListView1->item(row, NoColumn) : nullptr;
  return number != nullptr ? number->data(Qt::UserRole).toInt() : -1;
}

} // namespace tessaro::ui
