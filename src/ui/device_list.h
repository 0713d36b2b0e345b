#pragma once

// How the main window's list shows and hands out its rows.

#include <QString>

class QAbstractItemView;
class QTableWidget;

namespace tessaro::ui {

// The selected row is drawn as selected only while the view has the keyboard
// focus; otherwise it looks like every other row.
void HideSelectionWithoutFocus(QAbstractItemView& view);

// The texts of a row's cells in column order, separated by tabs.
QString RowText(const QTableWidget& list, int row);

// A tooltip that shows the text as it is, spaces included, never as markup;
// empty (no tooltip) for an empty text.
QString PlainToolTip(const QString& text);

} // namespace tessaro::ui
