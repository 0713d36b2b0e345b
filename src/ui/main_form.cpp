#include "main_form.h"

#include "address_text.h"
#include "button_keys.h"
#include "cycle_log.h"
#include "device_list.h"
#include "device_list_model.h"
#include "device_row.h"
#include "edit_dialog.h"
#include "message_boxes.h"
#include "network_settings.h"
#include "new_address_check.h"
#include "plan_preview.h"
#include "readdress_dialog.h"
#include "visual_style.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>

#include <new>
#include <utility>

namespace tessaro::ui {

namespace {

// How often an unsettled change looks whether the box or dialog over the
// window has closed.
constexpr int SettleRetryMs = 100;

QPushButton* BoldButton(const QString& caption, QWidget* parent, int left) {
  auto* button = new QPushButton(caption, parent);
  button->setGeometry(left, 8, 75, 25);
  QFont font = button->font();
  font.setBold(true);
  button->setFont(font);
  button->setAutoDefault(false);
  return button;
}

} // namespace

TMainForm::TMainForm()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint) {
  setWindowTitle(QStringLiteral("Tessaro2 For ZQ-DC810 Ver.1.00"));
  // Opened at its designed size; enlarged, the list takes the room.
  setMinimumSize(789, 202);
  resize(789, 202);
  ApplyProgramFont(*this);
  ApplyVisualStyle(*this);

  FindBtn = BoldButton(QStringLiteral("FIND"), this, 6);
  EditBtn = BoldButton(QStringLiteral("EDIT"), this, 86);

  model_ = new DeviceListModel(
      found_,
      [this](std::span<const unsigned> heardThrough, const QString& between) {
        return HeardThroughText(heardThrough, between);
      },
      this);
  ListView1 = new QTableView(this);
  ListView1->setModel(model_);
  ShapeDeviceList(*ListView1);
  ListView1->viewport()->installEventFilter(this);
  // Wanted: the window comes out of its layout with one empty row, and only a
  // successful FormCreate removes it.
  model_->ShowBlankRow();

  StatusBar1 = new QStatusBar(this);
  StatusBar1->setSizeGripEnabled(false);
  PlaceListAndStatusBar();

  setTabOrder(ListView1, FindBtn);
  setTabOrder(FindBtn, EditBtn);
  ListView1->setFocus();

  EditDlgForm = new TEditDlgForm(this);
  readdressDialog_ = new ReaddressDialog(this);
  planPreview_ = new PlanPreview(this);
  connect(planPreview_, &PlanPreview::SendAsked, this, [this] { RunHandler([this] { StartPlan(); }); });
  connect(planPreview_, &PlanPreview::StopAsked, this, [this] {
    if (sending_) {
      sending_->Stop = true;
    }
  });

  connect(FindBtn, &QPushButton::clicked, this, [this] { RunHandler([this] { FindBtnClick(); }); });
  connect(EditBtn, &QPushButton::clicked, this, [this] { RunHandler([this] { EditBtnClick(); }); });
  connect(&cycle_, &RequestCycle::ReplyWindowEnded, this, &TMainForm::ShowSearchResultCount);
  // A copy may be the one that came in where the set request went.
  connect(&cycle_, &RequestCycle::ReplyAccepted, this, [this](const DiscoveryPacket& reply, unsigned adapter) {
    KeepingMemoryFailure([&] { NoteReply(reply, adapter); });
  });
  connect(&cycle_, &RequestCycle::CopyHeard, this, [this](const DiscoveryPacket& reply, unsigned adapter) {
    KeepingMemoryFailure([&] {
      if (ClassifyPacket(reply) == PacketKind::SearchReply) {
        NoteAdapterHeard(adapter);
        ShowChange(found_.AddHeardThrough(reply, adapter));
      }
      NoteSetReply(reply, adapter);
    });
  });
  connect(ListView1->horizontalHeader(), &QHeaderView::sectionClicked, this, &TMainForm::SortByColumn);

  AddListMenu();
}

void TMainForm::AddListMenu() {
  // Ctrl+C (see eventFilter) and the list's context menu copy the selected
  // rows whole; the menu names the keys after a tab. The menu also copies the
  // whole list, for a report, and holds the site's plans.
  const auto withKey = [](const QString& text, const QKeySequence& key) {
    return text + QLatin1Char('\t') + key.toString(QKeySequence::NativeText);
  };
  listMenu_ = new QMenu(ListView1);
  copyRowAction_ = listMenu_->addAction(withKey(tr("&Copy"), QKeySequence::Copy), this, &TMainForm::CopySelectedRows);
  copyAllAction_ = listMenu_->addAction(tr("Copy &All"), this,
                                        [this] { QGuiApplication::clipboard()->setText(ListText(*ListView1)); });
  listMenu_->addSeparator();
  readdressAction_ = listMenu_->addAction(tr("&Readdress…"), this, [this] {
    RunHandler([this] {
      if (const std::vector<std::size_t> places = SelectedPlaces(); !places.empty()) {
        ReaddressSelected(places);
      }
    });
  });
  // Each file command is in the menu and on its key, which works wherever
  // the focus is in the window.
  const auto fileCommand = [this, &withKey](const QString& text, QKeySequence::StandardKey standardKey,
                                            void (TMainForm::*handler)()) {
    const QKeySequence key(standardKey);
    const auto run = [this, handler] { RunHandler([this, handler] { (this->*handler)(); }); };
    connect(new QShortcut(key, this), &QShortcut::activated, this, run);
    return listMenu_->addAction(withKey(text, key), this, run);
  };
  fileCommand(tr("&Open plan…"), QKeySequence::Open, &TMainForm::OpenPlan);
  saveListAction_ = fileCommand(tr("&Save list…"), QKeySequence::Save, &TMainForm::SaveList);
  ListView1->installEventFilter(this);
  ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(ListView1, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
    const bool any = !found_.Found().empty();
    copyRowAction_->setEnabled(!SelectedRows().empty());
    copyAllAction_->setEnabled(any);
    readdressAction_->setEnabled(!SelectedRows().empty());
    saveListAction_->setEnabled(any);
    listMenu_->popup(ListView1->viewport()->mapToGlobal(position));
  });
}

TMainForm::~TMainForm() { FormDestroy(); }

void TMainForm::FormCreate() {
  cycle_.Start();
  model_->StoreEmptied();
}

void TMainForm::FormDestroy() { cycle_.Stop(); }

void TMainForm::FindBtnClick() {
  if (ConfirmSearch()) {
    StartSearch();
  }
}

bool TMainForm::ConfirmSearch() { return Confirm(tr("Search the local network for ZQ-DC810 display controllers?")); }

void TMainForm::StartSearch() {
  // A change still unsettled is settled by this search as well.
  ShowSearching();
  Search();
}

void TMainForm::ShowSearching() {
  StatusBar1->showMessage(settling_ ? tr("Searching… (no reply to the change from %1)")
                                          .arg(QString::fromStdU16String(FormatMac(MacOf(*settling_))))
                                    : tr("Searching…"));
}

void TMainForm::SettleWhenFree() {
  if (!settling_ || searching_) {
    return; // a new change or a search took its place
  }
  // Not behind a box or the dialog: the list they were opened over stays.
  if (QApplication::activeModalWidget() != nullptr) {
    QTimer::singleShot(SettleRetryMs, this, &TMainForm::SettleWhenFree);
    return;
  }
  RunHandler([this] {
    ShowSearching();
    Search();
  });
}

void TMainForm::Search() {
  planSummary_.clear();
  reselect_.clear();
  for (const std::size_t place : SelectedPlaces()) {
    reselect_.push_back(found_.Found()[place]);
  }
  // The list is emptied even when the store already was: after a failed
  // start it still holds its start-up row, which a search removes.
  found_ = {};
  model_->StoreEmptied();
  adaptersHeard_.clear();
  ListView1->setColumnHidden(AdapterColumn, true);
  setSent_.reset();
  unplugged_ = false;
  try {
    cycle_.SendSearchRequest();
  } catch (const NetworkFailure& failure) {
    if (failure.Why != NetworkFailure::Cause::NoAdapter) {
      throw;
    }
    unplugged_ = true;
    ShowSearchResultCount();
    return;
  }
  // Only a search that went out can say whom it asked.
  searching_ = true;
}

void TMainForm::EditBtnClick() {
  const std::vector<std::size_t> places = SelectedPlaces();
  if (places.size() > 1) {
    ReaddressSelected(places);
    return;
  }
  if (places.empty() || RefuseTwin(MacOf(found_.Found()[places.front()].Record))) {
    return;
  }
  planSummary_.clear();
  const std::size_t place = places.front();
  // Only where the controller was heard: a device with its MAC in another
  // room must not take the change. Copies: replies come in while the dialog
  // is open.
  const std::vector<unsigned> through = found_.Found()[place].HeardThrough;
  const DiscoveryPacket before = found_.Found()[place].Record;
  EditDlgForm->ParamData = before;
  EditDlgForm->FoundControllers = &found_;
  EditDlgForm->HeardThrough = through;
  EditDlgForm->AdapterAddresses.clear();
  for (const Adapter& address : RequestCycle::ThisPcAddresses()) {
    EditDlgForm->AdapterAddresses.push_back(address.Address);
  }
  EditDlgForm->ProbeAddress = [this, through](std::uint32_t address) {
    return AskSegmentAbout(std::vector<AddressToProbe>{{address, through}},
                           [this](const MacAddress& mac) { return found_.Find(mac) != nullptr; })
        .front();
  };
  if (EditDlgForm->DoExecute() != ModalOk) {
    return;
  }
  const DiscoveryPacket record = EditDlgForm->ParamData;
  // The search may have heard the twin while the dialog was open.
  if (RefuseTwin(MacOf(record)) || !SendSet(record, ReadNetworkSettings(before), through)) {
    return;
  }
  // Automatic addressing: the controller picks its address, so the row shows
  // "???" until its set reply arrives.
  if (ReadNetworkSettings(record).Dhcp) {
    model_->ShowAddressesUnknown(place, record);
  }
}

bool TMainForm::RefuseTwin(const MacAddress& mac) {
  const MacConflict* twin = ConflictOf(found_.Conflicts(), mac);
  if (twin == nullptr) {
    return false;
  }
  const auto ip = [](const FoundController& device) {
    return QString::fromStdU16String(FormatIpv4(ReadNetworkSettings(device.Record).Ip));
  };
  const QString where[] = {HeardThroughText(twin->First.HeardThrough, tr(", ", "between adapters")),
                           HeardThroughText(twin->Second.HeardThrough, tr(", ", "between adapters"))};
  const QString macText = QString::fromStdU16String(FormatMac(mac));
  // Where each was heard tells the technician which rooms to look in.
  Warn(where[0].isEmpty() || where[1].isEmpty()
           ? tr("Two devices answer for %1 (IP addresses %2 and %3).\nA change would reach both, so nothing is sent.")
                 .arg(macText, ip(twin->First), ip(twin->Second))
           : tr("Two devices answer for %1 (IP address %2 through %3; IP address %4 through %5).\nA change would "
                "reach both, so nothing is sent.")
                 .arg(macText, ip(twin->First), where[0], ip(twin->Second), where[1]));
  return true;
}

bool TMainForm::SendSet(const DiscoveryPacket& record, const NetworkSettings& before,
                        const std::vector<unsigned>& through) {
  searching_ = false;
  settling_.reset();
  setSent_.reset();
  unplugged_ = false;
  try {
    cycle_.SendSetRequest(record, through);
  } catch (const NetworkFailure& failure) {
    if (failure.Why != NetworkFailure::Cause::NoAdapter) {
      throw;
    }
    unplugged_ = true;
    ShowSearchResultCount();
    return false;
  }
  // Only a change that went out can go unconfirmed.
  setSent_ = record;
  setBefore_ = before;
  setThrough_ = through;
  setConfirmed_ = false;
  setAnsweredOther_ = false;
  return true;
}

void TMainForm::NoteReply(const DiscoveryPacket& reply, unsigned adapter) {
  // The store first: the list's refresh reads the adapters heard.
  if (ClassifyPacket(reply) == PacketKind::SearchReply) {
    NoteAdapterHeard(adapter);
    const std::size_t notKept = found_.RepliesNotKept();
    ShowChange(found_.Add(reply, adapter));
    if (found_.RepliesNotKept() > notKept) {
      qCDebug(CycleLog) << "not kept: the list holds" << MaxControllersKept << "controllers already";
    }
  } else if (ClassifyPacket(reply) == PacketKind::SetReply) {
    // Only the controller that the set request in flight went to answers
    // it: any other set reply would rewrite a row that nothing changed.
    if (!setSent_ || AnswerToSet(reply, adapter, *setSent_, setThrough_) == SetAnswer::None) {
      qCDebug(CycleLog) << "ignored: a set reply to no set request in flight";
      return;
    }
    ShowChange(found_.TakeSetReply(reply, adapter));
  }
  NoteSetReply(reply, adapter);
}

template <class HandleReply> void TMainForm::KeepingMemoryFailure(const HandleReply& handleReply) {
  // The endpoint drops a handler's error, so a reply lost to memory would go
  // unsaid, and a box per datagram would bury the window under a flood: the
  // failure is said once, when the reply window ends.
  try {
    handleReply();
  } catch (const std::bad_alloc&) {
    outOfMemory_ = true;
  }
}

void TMainForm::NoteAdapterHeard(unsigned adapter) {
  if (cycle_.KnownAdapter(adapter) != nullptr) {
    adaptersHeard_.insert(adapter);
  }
}

void TMainForm::NoteSetReply(const DiscoveryPacket& reply, unsigned adapter) {
  if (!setSent_) {
    return;
  }
  switch (AnswerToSet(reply, adapter, *setSent_, setThrough_)) {
  case SetAnswer::Confirms:
    if (!std::exchange(setConfirmed_, true) && sending_ && sending_->InFlight) {
      // A plan's next row goes out at once, as apply's does, not when the
      // reply window ends.
      QTimer::singleShot(0, this, [this, row = *sending_->InFlight] { PlanRowEnded(row); });
    }
    break;
  case SetAnswer::OtherSettings:
    setAnsweredOther_ = true;
    break;
  case SetAnswer::None:
    break;
  }
}

// Runs when a reply window ends.
void TMainForm::ShowSearchResultCount() {
  if (sending_ && sending_->Run && sending_->InFlight) {
    PlanRowEnded(*sending_->InFlight);
    return;
  }
  const bool planDecided = sending_ && sending_->Run && sending_->Deciding;
  const QString text = CountText(static_cast<int>(found_.Found().size()));
  const bool unconfirmed = setSent_ && !setConfirmed_ && !unplugged_;
  if (unconfirmed) {
    settling_ = setSent_;
    settlingBefore_ = setBefore_;
  }
  searching_ = false;
  setSent_.reset();
  reselect_.clear(); // a controller that did not answer is not selected later
  StatusBar1->showMessage(planSummary_.isEmpty() ? text : std::exchange(planSummary_, {}));
  if (std::exchange(outOfMemory_, false)) {
    ShowError(tr("Not enough memory: some replies could not be kept (a flood of replies on this network?)."));
  }
  if (unconfirmed) {
    // One more search settles the change, without a question: the technician
    // has just confirmed it.
    SettleWhenFree();
  } else if (!unplugged_) {
    // Unplugged, a change stays in doubt until a search can settle it.
    settling_.reset();
  }
  if (planDecided) {
    FinishPlan();
  }
}

QString TMainForm::CountText(int deviceCount) const {
  if (unplugged_) {
    return settling_ ? tr("Controllers found: %1 (no network adapter is connected; the change to %2 is not confirmed)")
                           .arg(deviceCount)
                           .arg(QString::fromStdU16String(FormatMac(MacOf(*settling_))))
                     : tr("Controllers found: %1 (no network adapter is connected)").arg(deviceCount);
  }
  if (setSent_ && !setConfirmed_) {
    // Nothing confirmed the change: the row still shows what was known.
    return tr("Controllers found: %1 (no reply to the change from %2)")
        .arg(deviceCount)
        .arg(QString::fromStdU16String(FormatMac(MacOf(*setSent_))));
  }
  if (searching_ && settling_) {
    const QString mac = QString::fromStdU16String(FormatMac(MacOf(*settling_)));
    const FoundController* now = found_.Find(MacOf(*settling_));
    if (now == nullptr) {
      return tr("Controllers found: %1 (no reply to the change from %2; a new search does not find it)")
          .arg(deviceCount)
          .arg(mac);
    }
    // Changed only when it holds what was sent and no longer what it held.
    return (HoldsSentSettings(now->Record, *settling_) && ReadNetworkSettings(now->Record) != settlingBefore_
                ? tr("Controllers found: %1 (no reply to the change from %2; a new search shows it changed)")
                : tr("Controllers found: %1 (no reply to the change from %2; a new search shows it unchanged)"))
        .arg(deviceCount)
        .arg(mac);
  }
  if (const std::size_t notKept = found_.RepliesNotKept(); notKept > 0) {
    // A full list says so, so that nobody takes it for the whole site.
    return tr("Controllers found: %1 (%2 more replies could not be shown)").arg(deviceCount).arg(notKept);
  }
  if (searching_ && deviceCount == 0) {
    // Nobody answered: whether the search reached the controllers' cable at
    // all is the first thing to check.
    QStringList asked;
    for (const std::string& adapter : cycle_.AdaptersAsked()) {
      asked << QString::fromStdString(adapter);
    }
    return asked.isEmpty() ? tr("Controllers found: %1 (no network adapter is connected)").arg(deviceCount)
                           : tr("Controllers found: %1 (no reply; adapters asked: %2)")
                                 .arg(deviceCount)
                                 .arg(asked.join(tr(", ", "between adapters")));
  }
  return tr("Controllers found: %1").arg(deviceCount);
}

void TMainForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  PlaceListAndStatusBar();
}

void TMainForm::PlaceListAndStatusBar() {
  // At the designed size: the list at 6,41 770x135, the status bar's 19
  // pixels along the bottom.
  ListView1->setGeometry(6, 41, width() - 19, height() - 67);
  StatusBar1->setGeometry(0, height() - 19, width(), 19);
}

void TMainForm::keyPressEvent(QKeyEvent* event) {
  if (!EnterPressesFocusedButton(*event, focusWidget())) {
    QWidget::keyPressEvent(event);
  }
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ListView1 && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
    CopySelectedRows(); // the list itself would copy one cell
    return true;
  }
  if (watched == ListView1->viewport() && event->type() == QEvent::MouseButtonDblClick &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    // A double-click on the blank space below the rows clears the selection
    // first, so EDIT then does nothing.
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (!ListView1->indexAt(mouse->position().toPoint()).isValid()) {
      ListView1->clearSelection();
    }
    RunHandler([this] { EditBtnClick(); });
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

} // namespace tessaro::ui
