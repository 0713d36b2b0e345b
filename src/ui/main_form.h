#pragma once

// The main window: the list of found controllers, FIND, EDIT and the status
// bar. Its non-visual half, the request cycle, owns the endpoint and timer.

#include "controller_store.h"
#include "device_table.h"
#include "network_settings.h"
#include "request_cycle.h"

#include <QWidget>

#include <optional>
#include <set>
#include <span>
#include <vector>

class QAction;
class QKeyEvent;
class QMenu;
class QPushButton;
class QStatusBar;
class QTableWidget;

namespace tessaro::ui {

class TEditDlgForm;

class TMainForm : public QWidget {
  Q_OBJECT

public:
  TMainForm();
  ~TMainForm() override;

  // Opens the endpoint (throws when that fails, leaving the
  // reply timer running and the list's empty row, both wanted: the window then
  // shows its count of 0 a second later), stops the timer and empties the list.
  void FormCreate();
  void FormDestroy();

  void FindBtnClick();
  // FIND's two halves: the confirmation box (true for Yes), and the search
  // itself, which empties the list and opens a reply window.
  bool ConfirmSearch();
  void StartSearch();
  void EditBtnClick();
  void RefreshDeviceList();
  // The row of one slot anew, as a reply changed it.
  void RefreshDeviceRow(int slot);

  RequestCycle& Cycle() { return cycle_; }
  // The controllers the list shows: the replies of the last search, up to 32.
  const DeviceTable& Devices() const { return devices_; }
  // Every controller the last search heard, shown or not.
  const ControllerStore& Found() const { return found_; }

  // The parameter dialog, owned by this window.
  TEditDlgForm* EditDlgForm;

  QPushButton* FindBtn;
  QPushButton* EditBtn;
  QTableWidget* ListView1;
  QStatusBar* StatusBar1;

signals:
  // The list shows the table anew.
  void DeviceListChanged();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  void ShowSearchResultCount();
  // The status bar's count, and what it adds after the count.
  QString CountText(int deviceCount) const;
  // Empties the list and sends a search request, keeping the selected
  // controller to select again when it answers.
  void Search();
  // "Searching…", with the change that the search is to settle.
  void ShowSearching();
  // Searches to settle an unconfirmed change once no box or dialog is open.
  void SettleWhenFree();
  void NoteReply(const DiscoveryPacket& reply, unsigned adapter);
  // Runs a reply's handling; running out of memory is kept for the end of
  // the reply window.
  template <class HandleReply> void KeepingMemoryFailure(const HandleReply& handleReply);
  void NoteSetReply(const DiscoveryPacket& reply, unsigned adapter);
  void NoteAdapterHeard(unsigned adapter);
  // A MAC that two devices answered for: warns and returns true.
  bool RefuseTwin(const MacAddress& mac);
  // Sends the set request; with no adapter connected, says so instead.
  bool SendSet(const DiscoveryPacket& record, const NetworkSettings& before, const std::vector<unsigned>& through);
  // The adapters a controller was heard through, joined by `between`.
  QString HeardThroughText(std::span<const unsigned> heardThrough, const QString& between) const;
  // The slot to select after the list was filled anew: the one selected, or
  // the controller selected before a search once it answers again.
  int SlotToSelect(int selectedSlot);
  void SortByColumn(int column);
  // Writes a slot's cells into a row of the list.
  void FillRow(int row, int slot);
  // Sorts the list when a column was chosen, and selects the slot's row.
  void ShowOrderAndSelection(int selectedSlot);
  // The row that shows the slot; -1 for none.
  int RowOfSlot(int slot) const;
  // The selected row as shown, and the table slot it shows; -1 for none.
  int SelectedRow() const;
  int SelectedSlot() const;
  void CopySelectedRow();
  // The list's context menu: copy the selected row, or the whole list.
  void AddListMenu();

  RequestCycle cycle_;
  DeviceTable devices_{
      [this](int slot) { slot == DeviceTable::AllSlots ? RefreshDeviceList() : RefreshDeviceRow(slot); }};
  ControllerStore found_;
  QMenu* listMenu_;
  QAction* copyRowAction_;
  // The column the list is sorted by (-1: the table's order) and how.
  int sortColumn_ = -1;
  Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
  // What the reply window open now was opened for: a search, or a set
  // request with the settings sent and whether its controller confirmed them.
  bool searching_ = false;
  std::optional<DiscoveryPacket> setSent_;
  NetworkSettings setBefore_;        // what its controller held before
  std::vector<unsigned> setThrough_; // the adapters it went out through; none: every one
  bool setConfirmed_ = false;
  bool unplugged_ = false;   // the last request found no adapter connected
  bool outOfMemory_ = false; // a reply of the window open now could not be kept
  // The unconfirmed change that the search under way is to settle.
  std::optional<DiscoveryPacket> settling_;
  NetworkSettings settlingBefore_;
  // The controller selected when a search began: its MAC and adapters.
  std::optional<FoundController> reselect_;
  // The adapters the last search heard controllers through (the list shows
  // them in a column of their own when there are two or more).
  std::set<unsigned> adaptersHeard_;
};

} // namespace tessaro::ui
