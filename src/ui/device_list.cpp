#include "device_list.h"

#include "network_settings.h"
#include "visible_text.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QPainter>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QTableView>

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

QString LineEnd() {
#ifdef Q_OS_WIN
  return QStringLiteral("\r\n");
#else
  return QStringLiteral("\n");
#endif
}

} // namespace

void ShapeDeviceList(QTableView& list) {
  for (int c = 0; c < DeviceColumnCount; ++c) {
    list.setColumnWidth(c, DeviceColumnWidths[c]);
  }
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
  // Several rows are readdressed at once.
  list.setSelectionMode(QAbstractItemView::ExtendedSelection);
  list.setEditTriggers(QAbstractItemView::NoEditTriggers);
  list.setWordWrap(false);
  list.setTabKeyNavigation(false);
  HideSelectionWithoutFocus(list);
}

void HideSelectionWithoutFocus(QAbstractItemView& view) { view.setItemDelegate(new FocusSelectionDelegate(view)); }

QString RowText(const QTableView& list, int row) {
  const QAbstractItemModel& model = *list.model();
  QStringList texts;
  for (int column = 0; column < model.columnCount(); ++column) {
    if (!list.isColumnHidden(column)) {
      texts << model.index(row, column).data().toString();
    }
  }
  return LineOf(texts);
}

QString RowsText(const QTableView& list, std::span<const int> rows) {
  QStringList lines;
  for (const int row : rows) {
    lines << RowText(list, row);
  }
  return lines.join(LineEnd());
}

QString ListText(const QTableView& list) {
  const QAbstractItemModel& model = *list.model();
  QStringList captions;
  for (int column = 0; column < model.columnCount(); ++column) {
    if (!list.isColumnHidden(column)) {
      captions << model.headerData(column, Qt::Horizontal).toString();
    }
  }
  QString text = LineOf(captions) + LineEnd();
  for (int row = 0; row < model.rowCount(); ++row) {
    text += RowText(list, row) + LineEnd();
  }
  return text;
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
