#include "device_list.h"

#include "visible_text.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QTableWidget>

namespace tessaro::ui {
namespace {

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

} // namespace

void HideSelectionWithoutFocus(QAbstractItemView& view) { view.setItemDelegate(new FocusSelectionDelegate(view)); }

QString RowText(const QTableWidget& list, int row) {
  QStringList cells;
  for (int column = 0; column < list.columnCount(); ++column) {
    const QTableWidgetItem* item = list.item(row, column);
    // A controller's text pasted into a terminal or a spreadsheet must not
    // split the row, drive the terminal or run as a formula.
    const std::string text = item != nullptr ? item->text().toStdString() : std::string();
    cells << QString::fromStdString(FormulaGuarded(VisibleText(text)));
  }
  return cells.join(QLatin1Char('\t'));
}

QString PlainToolTip(const QString& text) {
  // A tooltip that looks like markup is shown as markup, so the text always
  // goes in escaped, with its spaces kept.
  if (text.isEmpty()) {
    return {};
  }
  return QStringLiteral("<span style=\"white-space:pre\">%1</span>").arg(text.toHtmlEscaped());
}

} // namespace tessaro::ui
