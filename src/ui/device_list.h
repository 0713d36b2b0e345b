#pragma once

// How the main window's list shows and hands out its rows.

#include "device_row.h"

#include <QString>

#include <array>
#include <span>

class QAbstractItemView;
class QTableView;

namespace tessaro::ui {

// The list's column widths in logical pixels, in column order.
constexpr std::array<int, DeviceColumnCount> DeviceColumnWidths = {30, 120, 110, 110, 110, 40, 110, 110};

// After the controller's columns, the adapters it answered through: shown
// only when a search heard controllers through two adapters or more.
constexpr int AdapterColumn = DeviceColumnCount;
constexpr int ListColumnCount = AdapterColumn + 1;
constexpr int AdapterColumnWidth = 200;

// The list's column sizes, sorting and selection as the window shows them,
// the adapters' column hidden (the view's model gives its captions and rows).
void ShapeDeviceList(QTableView& list);

// The selected row is drawn as selected only while the view has the keyboard
// focus; otherwise it looks like every other row.
void HideSelectionWithoutFocus(QAbstractItemView& view);

// The texts of a row's shown cells in column order, separated by tabs, as
// ListLine makes them: control characters and backslashes escaped, guarded
// against spreadsheet formulas, quoted where a cell holds a quote.
QString RowText(const QTableView& list, int row);

// The rows as RowText has them, one a line, lines ended as on this system.
QString RowsText(const QTableView& list, std::span<const int> rows);

// Every row as RowText has it, in the order shown, after a line of the shown
// columns' captions; each line ends as lines end on this system.
QString ListText(const QTableView& list);

// A tooltip that shows the text as it is, spaces and lines included, never as
// markup and never wrapped; empty (no tooltip) for an empty text.
QString PlainToolTip(const QString& text);

} // namespace tessaro::ui
