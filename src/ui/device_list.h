#pragma once

// How the main window's list shows and hands out its rows.

#include "device_row.h"

#include <QString>

#include <array>

class QAbstractItemView;
class QTableWidget;

namespace tessaro::ui {

// The list's column widths in logical pixels, in column order.
constexpr std::array<int, DeviceColumnCount> DeviceColumnWidths = {30, 120, 110, 110, 110, 40, 110, 110};

// The selected row is drawn as selected only while the view has the keyboard
// focus; otherwise it looks like every other row.
void HideSelectionWithoutFocus(QAbstractItemView& view);

// The texts of a row's cells in column order, separated by tabs, each with
// its control characters escaped and guarded against spreadsheet formulas.
QString RowText(const QTableWidget& list, int row);

// A tooltip that shows the text as it is, spaces included, never as markup;
// empty (no tooltip) for an empty text.
QString PlainToolTip(const QString& text);

} // namespace tessaro::ui
