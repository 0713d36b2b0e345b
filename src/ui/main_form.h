#pragma once

// The main window: the list of found controllers, FIND, EDIT and the status
// bar. Its non-visual half, the request cycle, owns the endpoint and timer.

#include "controller_store.h"
#include "network_settings.h"
#include "plan_run.h"
#include "request_cycle.h"
#include "site_plan.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <set>
#include <span>
#include <vector>

class QAction;
class QKeyEvent;
class QMenu;
class QResizeEvent;
class QPushButton;
class QStatusBar;
class QTableView;

namespace tessaro::ui {

class DeviceListModel;
class PlanPreview;
class ReaddressDialog;
class TEditDlgForm;

class TMainForm : public QWidget {
  Q_OBJECT

public:
  TMainForm();
  ~TMainForm() override;
  TMainForm(const TMainForm&) = delete;
  TMainForm& operator=(const TMainForm&) = delete;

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
  // EDIT with several rows selected: their new addresses in one go.
  void ReaddressSelected(const std::vector<std::size_t>& places);
  // A plan or a saved list read as apply reads it, shown, and sent on Yes.
  void OpenPlan();
  // The list written as find --format csv writes it.
  void SaveList();

  RequestCycle& Cycle() { return cycle_; }
  // Every controller the last search heard, as the list shows them.
  const ControllerStore& Found() const { return found_; }
  // The store's place of the controller a row of the list shows.
  std::size_t PlaceAt(int row) const;

  // The parameter dialog, owned by this window.
  TEditDlgForm* EditDlgForm;

  QPushButton* FindBtn;
  QPushButton* EditBtn;
  QTableView* ListView1;
  QStatusBar* StatusBar1;

signals:
  // The list shows the table anew.
  void DeviceListChanged();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // An enlarged window gives the list the room.
  void resizeEvent(QResizeEvent* event) override;
  void PlaceListAndStatusBar();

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
  // The list follows a change of the store: a row added or written anew,
  // a controller selected before the search selected again.
  void ShowChange(const std::optional<StoreChange>& change);
  void SortByColumn(int column);
  // The selected rows as shown, in the list's order, and the store's places
  // of their controllers.
  std::vector<int> SelectedRows() const;
  std::vector<std::size_t> SelectedPlaces() const;
  // Whether a row of the list is in sight, and brings it there.
  bool RowInSight(int row) const;
  void ScrollToRow(int row);
  void CopySelectedRows();
  // Refuses (with a warning) to change anything after a search that did not
  // keep every controller.
  bool RefuseUnlessAllKept();
  // Shows what a plan would do (`file`: where it was read; empty for a
  // readdress) and keeps it to be sent on Yes.
  // `unchecked`: new addresses that could not be checked, sent only when the
  // technician says so.
  void PreviewAndSend(std::vector<PlanRow> rows, QStringList unchecked, const QString& question, QStringList notes,
                      const std::string& file);
  void StartPlan();
  // Sends the next row that may go; at the end, one more search for the rows
  // without a reply, then the summary.
  void SendNextPlanRow();
  void PlanRowEnded(std::size_t row);
  void FinishPlan();
  // The list's context menu: copy the selected rows, or the whole list.
  void AddListMenu();

  RequestCycle cycle_;
  ControllerStore found_;
  DeviceListModel* model_;
  ReaddressDialog* readdressDialog_;
  PlanPreview* planPreview_;
  // A plan from its preview to its last row's outcome.
  struct PlanSending {
    std::vector<PlanRow> Rows;
    PlanCheck Check;
    std::optional<PlanRun> Run; // from the technician's Yes
    std::optional<std::size_t> InFlight;
    bool Stop = false;
    bool Deciding = false;    // the search that decides the rows without a reply
    bool NoNewSearch = false; // that search could not go out
  };
  std::unique_ptr<PlanSending> sending_; // the plan previewed or being sent
  QString planSummary_;                  // said once its last reply window ends
  QMenu* listMenu_;
  QAction* copyRowAction_;
  QAction* copyAllAction_;
  QAction* readdressAction_;
  QAction* saveListAction_;
  // The column the list is sorted by (-1: the order heard) and how.
  int sortColumn_ = -1;
  Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
  // What the reply window open now was opened for: a search, or a set
  // request with the settings sent and whether its controller confirmed them.
  bool searching_ = false;
  std::optional<DiscoveryPacket> setSent_;
  NetworkSettings setBefore_;        // what its controller held before
  std::vector<unsigned> setThrough_; // the adapters it went out through; none: every one
  bool setConfirmed_ = false;
  bool setAnsweredOther_ = false; // it answered with other settings
  bool unplugged_ = false;        // the last request found no adapter connected
  bool outOfMemory_ = false;      // a reply of the window open now could not be kept
  // The unconfirmed change that the search under way is to settle.
  std::optional<DiscoveryPacket> settling_;
  NetworkSettings settlingBefore_;
  // The controllers selected when a search began: their MACs and adapters.
  std::vector<FoundController> reselect_;
  // The adapters the last search heard controllers through (the list shows
  // them in a column of their own when there are two or more).
  std::set<unsigned> adaptersHeard_;
};

} // namespace tessaro::ui
