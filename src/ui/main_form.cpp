#include "main_form.h"

#include "device_row.h"
#include "edit_dialog.h"
#include "message_boxes.h"
#include "visual_style.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>

namespace tessaro::ui {

namespace {

constexpr int ListRowHeight = 17;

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
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) {
  setWindowTitle(QStringLiteral("Tessaro2 For ZQ-DC810 Ver.1.00"));
  setFixedSize(789, 202);
  ApplyProgramFont(*this);
  ApplyVisualStyle(*this);

  FindBtn = BoldButton(QStringLiteral("FIND"), this, 6);
  EditBtn = BoldButton(QStringLiteral("EDIT"), this, 86);

  ListView1 = new QTableWidget(this);
  ListView1->setGeometry(6, 41, 770, 135);
  ListView1->setColumnCount(DeviceColumnCount);
  for (int c = 0; c < DeviceColumnCount; ++c) {
    ListView1->setHorizontalHeaderItem(c, new QTableWidgetItem(QString::fromStdU16String(DeviceColumns[c].Caption)));
    ListView1->setColumnWidth(c, DeviceColumns[c].Width);
  }
  ListView1->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  ListView1->horizontalHeader()->setSectionsClickable(false);
  ListView1->horizontalHeader()->setHighlightSections(false);
  ListView1->horizontalHeader()->setStretchLastSection(false);
  ListView1->verticalHeader()->hide();
  // A header's minimum section follows its font's metrics, which differ between
  // platforms: without this floor the rows come out taller on Windows.
  ListView1->verticalHeader()->setMinimumSectionSize(ListRowHeight);
  ListView1->verticalHeader()->setDefaultSectionSize(ListRowHeight);
  ListView1->setShowGrid(true);
  ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
  ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListView1->setWordWrap(false);
  ListView1->setTabKeyNavigation(false);
  // A selected row is not highlighted while the list does not have the focus
  // (the dark style has its own rule for that).
  if (!VisualStyleLoaded()) {
    ListView1->setStyleSheet(QStringLiteral(
        "QTableView:!focus { selection-background-color: palette(base); selection-color: palette(text); }"));
  }
  ListView1->viewport()->installEventFilter(this);
  // The window comes out of its layout with one empty row; FormCreate removes it.
  ListView1->setRowCount(1);

  StatusBar1 = new QStatusBar(this);
  StatusBar1->setGeometry(0, 183, 789, 19);
  StatusBar1->setSizeGripEnabled(false);

  setTabOrder(ListView1, FindBtn);
  setTabOrder(FindBtn, EditBtn);
  ListView1->setFocus();

  connect(FindBtn, &QPushButton::clicked, this, [this] { RunHandler([this] { FindBtnClick(); }); });
  connect(EditBtn, &QPushButton::clicked, this, [this] { RunHandler([this] { EditBtnClick(); }); });
  connect(&cycle_, &RequestCycle::DeviceListChanged, this, &TMainForm::RefreshDeviceList);
  connect(&cycle_, &RequestCycle::ReplyWindowEnded, this, &TMainForm::Timer1Timer);
}

TMainForm::~TMainForm() { FormDestroy(); }

void TMainForm::FormCreate() {
  cycle_.Start();
  ListView1->setRowCount(0);
}

void TMainForm::FormDestroy() { cycle_.IdUDPServer1.SetActive(false); }

void TMainForm::FindBtnClick() {
  if (!Confirm(QStringLiteral("ローカルネットワーク上のディスプレーコントローラー[ZQ-DC810]を検索しますか？"))) {
    return;
  }
  ListView1->setRowCount(0);
  cycle_.ClearDevices();
  cycle_.SendSearchRequest();
}

void TMainForm::EditBtnClick() {
  const int index = SelectedIndex();
  const int count = cycle_.Devices().DeviceCount();
  if (count == 0 || index < 0 || index >= count || EditDlgForm == nullptr) {
    return;
  }
  EditDlgForm->ParamData = cycle_.Devices().Slot(index);
  if (EditDlgForm->DoExecute() != ModalOk) {
    return;
  }
  const DiscoveryPacket record = EditDlgForm->ParamData;
  // Automatic addressing: the controller picks its address, so the row shows
  // "???" until its set reply arrives.
  if (record[DhcpOffset] != 0 && index < ListView1->rowCount()) {
    for (int column : {2, 3, 4}) {
      ListView1->item(index, column)->setText(QStringLiteral("???"));
    }
    ListView1->item(index, 5)->setText(QStringLiteral("Yes"));
    ListView1->item(index, 6)->setText(QString::fromStdU16String(MakeDeviceRow(index, record)[6]));
  }
  cycle_.SendSetRequest(record);
}

void TMainForm::RefreshDeviceList() {
  // Every row is rewritten from the table and the selection goes, as in a
  // rebuild; the cells are reused and drawn once at the end, which keeps a
  // burst of replies cheap.
  const DeviceTable& table = cycle_.Devices();
  ListView1->setUpdatesEnabled(false);
  ListView1->clearSelection();
  ListView1->setCurrentItem(nullptr);
  ListView1->setRowCount(table.DeviceCount());
  for (int i = 0; i < table.DeviceCount(); ++i) {
    const DeviceRow row = MakeDeviceRow(i, table.Slot(i));
    for (int c = 0; c < DeviceColumnCount; ++c) {
      const QString text = QString::fromStdU16String(row[static_cast<std::size_t>(c)]);
      if (QTableWidgetItem* item = ListView1->item(i, c)) {
        item->setText(text);
      } else {
        ListView1->setItem(i, c, new QTableWidgetItem(text));
      }
    }
  }
  ListView1->setUpdatesEnabled(true);
}

void TMainForm::Timer1Timer(int deviceCount) {
  StatusBar1->showMessage(QStringLiteral("検索結果 %1 件").arg(deviceCount));
}

int TMainForm::SelectedIndex() const {
  const QModelIndexList rows = ListView1->selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.front().row();
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ListView1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
    // A double-click on the blank space below the rows clears the selection
    // first, so EDIT then does nothing.
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (ListView1->itemAt(mouse->position().toPoint()) == nullptr) {
      ListView1->clearSelection();
    }
    RunHandler([this] { EditBtnClick(); });
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

} // namespace tessaro::ui
