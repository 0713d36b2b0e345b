// How the window's list follows the search: its rows, their order, the
// selection kept through replies and searches, and the rows that are copied.

#include "main_form.h"

#include "device_list.h"
#include "device_list_model.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>

#include <algorithm>

namespace tessaro::ui {

void TMainForm::ShowChange(const std::optional<StoreChange>& change) {
  if (!change) {
    return;
  }
  ListView1->setColumnHidden(AdapterColumn, adaptersHeard_.size() < 2);
  // A selected row in sight stays there as rows come in above it; one the
  // technician scrolled away from stays away.
  const std::vector<int> selectedBefore =
      ListView1->selectionModel()->hasSelection() ? SelectedRows() : std::vector<int>{};
  const bool keepInSight = !selectedBefore.empty() && RowInSight(selectedBefore.front());
  model_->StoreChanged(*change);
  if (keepInSight) {
    ScrollToRow(SelectedRows().front());
  }
  // A controller selected before the search is selected again when it
  // answers, and brought into sight.
  const FoundController& found = found_.Found()[change->Place];
  const auto wasSelected = std::ranges::find_if(reselect_, [&](const FoundController& before) {
    return MacOf(before.Record) == MacOf(found.Record) && OnOneSegment(before.HeardThrough, found.HeardThrough);
  });
  if (wasSelected != reselect_.end()) {
    reselect_.erase(wasSelected);
    const int row = model_->RowOf(change->Place);
    ListView1->selectionModel()->select(model_->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    if (!ListView1->selectionModel()->currentIndex().isValid()) {
      ListView1->selectionModel()->setCurrentIndex(model_->index(row, 0), QItemSelectionModel::NoUpdate);
    }
    ScrollToRow(row);
  }
  emit DeviceListChanged();
}

void TMainForm::SortByColumn(int column) {
  // A second click on the same caption reverses the order. The selected row
  // stays in sight when it was.
  sortOrder_ = column == sortColumn_ && sortOrder_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
  sortColumn_ = column;
  ListView1->horizontalHeader()->setSortIndicator(sortColumn_, sortOrder_);
  const std::vector<int> selected = SelectedRows();
  const bool inSight = !selected.empty() && RowInSight(selected.front());
  model_->SortBy(sortColumn_, sortOrder_);
  if (const std::vector<int> now = SelectedRows(); inSight && !now.empty()) {
    ScrollToRow(now.front());
  }
  emit DeviceListChanged();
}

bool TMainForm::RowInSight(int row) const {
  const int top = ListView1->rowViewportPosition(row);
  return top + ListView1->rowHeight(row) > 0 && top < ListView1->viewport()->height();
}

void TMainForm::ScrollToRow(int row) {
  // Sideways the list stays where the technician put it.
  ListView1->scrollTo(model_->index(row, std::max(0, ListView1->columnAt(0))));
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

void TMainForm::CopySelectedRows() {
  if (const std::vector<int> rows = SelectedRows(); !rows.empty()) {
    QGuiApplication::clipboard()->setText(RowsText(*ListView1, rows));
  }
}

std::vector<int> TMainForm::SelectedRows() const {
  std::vector<int> rows;
  for (const QModelIndex& selected : ListView1->selectionModel()->selectedRows()) {
    if (selected.row() < static_cast<int>(found_.Found().size())) {
      rows.push_back(selected.row());
    }
  }
  std::ranges::sort(rows);
  return rows;
}

std::vector<std::size_t> TMainForm::SelectedPlaces() const {
  std::vector<std::size_t> places;
  for (const int row : SelectedRows()) {
    places.push_back(model_->PlaceAt(row));
  }
  return places;
}

std::size_t TMainForm::PlaceAt(int row) const { return model_->PlaceAt(row); }

} // namespace tessaro::ui
