#include "device_list.h"

#include "network_settings.h"
#include "visible_text.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QPainter>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include <string>
#include <vector>

namespace tessaro::ui {
namespace {

constexpr int ListRowHeight = 17;
constexpr int ListHeaderHeight = 18;

class FocusSelectionDelegate : public QStyledItemDelegate {
public:
  explicit FocusSelectionDelegate(QAbstractItemView& view) : QStyledItemDelegate(&view), view_(view) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem shown = option;
    if (!view_.hasFocus() && (option.state & QStyle::State_Selected)) {
      // The view has already filled the selected row's cell with the
      // highlight; it gets the list's own background back.
      const QWidget& area = *view_.viewport();
      painter->fillRect(option.rect, area.palette().brush(area.backgroundRole()));
      shown.state &= ~QStyle::State_Selected;
    }
    QStyledItemDelegate::paint(painter, shown, index);
  }

private:
  const QAbstractItemView& view_;
};

class DeviceCell : public QTableWidgetItem {
public:
  bool operator<(const QTableWidgetItem& other) const override {
    const QVariant key = data(Qt::UserRole);
    const QVariant otherKey = other.data(Qt::UserRole);
    if (key.isValid() && otherKey.isValid()) {
      return key.toULongLong() < otherKey.toULongLong();
    }
    return QTableWidgetItem::operator<(other);
  }
};

// The cells' texts in a line, each escaped, guarded and quoted where needed:
// a controller's text pasted into a terminal or a spreadsheet must not split
// the row, drive the terminal or run as a formula, and the command line reads
// the copy back as a saved list.
QString LineOf(const QStringList& texts) {
  std::vector<std::string> cells;
  for (const QString& text : texts) {
    cells.push_back(text.toStdString());
  }
  return QString::fromStdString(ListLine(cells, '\t'));
}

} // namespace

void ShapeDeviceList(QTableWidget& list) {
  // The captions stay English in every language: a copied list is read back
  // by the command line.
  list.setColumnCount(ListColumnCount);
  for (int c = 0; c < DeviceColumnCount; ++c) {
    list.setHorizontalHeaderItem(c, new QTableWidgetItem(QString::fromStdU16String(DeviceColumnCaptions[c])));
    list.setColumnWidth(c, DeviceColumnWidths[c]);
  }
  list.setHorizontalHeaderItem(AdapterColumn, new QTableWidgetItem(QString::fromStdU16String(AdapterCaption)));
  list.setColumnWidth(AdapterColumn, AdapterColumnWidth);
  list.setColumnHidden(AdapterColumn, true);
  list.horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // A click on a caption sorts by that column; until then the rows stand in
  // the table's order.
  list.horizontalHeader()->setSectionsClickable(true);
  list.horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  list.horizontalHeader()->setSortIndicatorShown(true);
  list.horizontalHeader()->setHighlightSections(false);
  list.horizontalHeader()->setStretchLastSection(false);
  // Held as well: Windows' header pads its text more (24 pixels instead of 18).
  list.horizontalHeader()->setFixedHeight(ListHeaderHeight);
  list.verticalHeader()->hide();
  // A header's minimum section follows its font's metrics, which differ between
  // platforms: without this floor the rows come out taller on Windows.
  list.verticalHeader()->setMinimumSectionSize(ListRowHeight);
  list.verticalHeader()->setDefaultSectionSize(ListRowHeight);
  list.setShowGrid(true);
  list.setSelectionBehavior(QAbstractItemView::SelectRows);
  list.setSelectionMode(QAbstractItemView::SingleSelection);
  list.setEditTriggers(QAbstractItemView::NoEditTriggers);
  list.setWordWrap(false);
  list.setTabKeyNavigation(false);
  HideSelectionWithoutFocus(list);
}

void HideSelectionWithoutFocus(QAbstractItemView& view) { view.setItemDelegate(new FocusSelectionDelegate(view)); }

QString RowText(const QTableWidget& list, int row) {
  QStringList texts;
  for (int column = 0; column < list.columnCount(); ++column) {
    if (!list.isColumnHidden(column)) {
      const QTableWidgetItem* item = list.item(row, column);
      texts << (item != nullptr ? item->text() : QString());
    }
  }
  return LineOf(texts);
}

QString ListText(const QTableWidget& list) {
#ifdef Q_OS_WIN
  const QString lineEnd = QStringLiteral("\r\n");
#else
  const QString lineEnd = QStringLiteral("\n");
#endif
  QStringList captions;
  for (int column = 0; column < list.columnCount(); ++column) {
    if (!list.isColumnHidden(column)) {
      const QTableWidgetItem* header = list.horizontalHeaderItem(column);
      captions << (header != nullptr ? header->text() : QString());
    }
  }
  QString text = LineOf(captions) + lineEnd;
  for (int row = 0; row < list.rowCount(); ++row) {
    text += RowText(list, row) + lineEnd;
  }
  return text;
}

QTableWidgetItem* NewDeviceCell() { return new DeviceCell; }

QVariant SortKey(int column, int slot, const DiscoveryPacket& record) {
  const auto key = [](std::uint64_t value) { return QVariant::fromValue<qulonglong>(value); };
  const NetworkSettings settings = ReadNetworkSettings(record);
  switch (column) {
  case NoColumn:
    return key(static_cast<std::uint64_t>(slot));
  case MacColumn: {
    std::uint64_t mac = 0;
    for (const std::uint8_t byte : MacBytes(record)) {
      mac = mac << 8 | byte;
    }
    return key(mac);
  }
  case IpColumn:
    return key(settings.Ip);
  case MaskColumn:
    return key(settings.Mask);
  case GatewayColumn:
    return key(settings.Gateway);
  case PjlinkColumn:
    return key(settings.PJLink);
  default:
    return {}; // by text
  }
}

QString PlainToolTip(const QString& text) {
  // A tooltip that looks like markup is shown as markup, so the text always
  // goes in escaped. Qt wraps a rich tooltip unless its paragraph keeps
  // white space as it is.
  if (text.isEmpty()) {
    return {};
  }
  return QStringLiteral("<p style='white-space:pre'>%1</p>").arg(text.toHtmlEscaped());
}

} // namespace tessaro::ui
