#pragma once

// How the main window's list shows and hands out its rows.

#include "device_row.h"

#include <QString>
#include <QVariant>

#include <array>

class QAbstractItemView;
class QTableWidget;
class QTableWidgetItem;

namespace tessaro::ui {

// The list's column widths in logical pixels, in column order.
constexpr std::array<int, DeviceColumnCount> DeviceColumnWidths = {30, 120, 110, 110, 110, 40, 110, 110};

// After the controller's columns, the adapters it answered through: shown
// only when a search heard controllers through two adapters or more.
constexpr int AdapterColumn = DeviceColumnCount;
constexpr int ListColumnCount = AdapterColumn + 1;
constexpr int AdapterColumnWidth = 200;

// The list's columns, captions, sizes, sorting and selection as the window
// shows them, the adapters' column hidden; no rows.
void ShapeDeviceList(QTableWidget& list);

// The selected row is drawn as selected only while the view has the keyboard
// focus; otherwise it looks like every other row.
void HideSelectionWithoutFocus(QAbstractItemView& view);

// The texts of a row's shown cells in column order, separated by tabs, as
// ListLine makes them: control characters and backslashes escaped, guarded
// against spreadsheet formulas, quoted where a cell holds a quote.
QString RowText(const QTableWidget& list, int row);

// Every row as RowText has it, in the order shown, after a line of the shown
// columns' captions; each line ends as lines end on this system.
QString ListText(const QTableWidget& list);

// A cell of the list. It sorts by its key (SortKey) where it has one, else by
// its text.
QTableWidgetItem* NewDeviceCell();

// What a column sorts by: the slot for "No", the value of a MAC or an address
// (not its text), nothing (the text) for the others.
QVariant SortKey(int column, int slot, const DiscoveryPacket& record);

// A tooltip that shows the text as it is, spaces and lines included, never as
// markup and never wrapped; empty (no tooltip) for an empty text.
QString PlainToolTip(const QString& text);

} // namespace tessaro::ui
