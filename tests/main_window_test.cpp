// The main window end to end: real widgets, real modal boxes, the simulator
// as the peer inside the private network namespace.

#include "device_list.h"
#include "device_row.h"
#include "edit_dialog.h"
#include "language.h"
#include "main_form.h"
#include "message_boxes.h"
#include "modal_script.h"
#include "plan_preview.h"
#include "program.h"
#include "program_icon.h"
#include "readdress_dialog.h"
#include "simulator.h"
#include "test_support.h"
#include "udp_socket.h"
#include "visual_style.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QTextDocumentFragment>
#include <QToolTip>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#ifdef __linux__
#include <sys/resource.h>
#include <unistd.h>
#endif
#include <memory>
#include <optional>
#include <set>
#include <string>

using namespace tessaro;
using namespace tessaro::ui;
using tessaro::support::UdpSocket;
using tessaro::test::BoxSeen;
using tessaro::test::Describe;
using tessaro::test::ModalScript;
using tessaro::test::Press;
using tessaro::test::Simulator;

namespace {

// Colours alike but for the rounding of a blend.
bool Near(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) <= 4 && std::abs(a.green() - b.green()) <= 4 && std::abs(a.blue() - b.blue()) <= 4;
}

const QString FindQuestion =
    QStringLiteral("ローカルネットワーク上のディスプレーコントローラー[ZQ-DC810]を検索しますか？");

struct MainWindow : ::testing::Test {
  std::unique_ptr<TMainForm> form;
  TEditDlgForm* dialog = nullptr;
  ModalScript script;
  std::vector<int> rowCountsSeen;
  std::vector<QString> statusWhenRowsChanged;
  std::optional<BoxSeen> errorBox;

  // As the program starts: the window, its FormCreate (errors to the box), the
  // hidden dialog. The simulator answers at once here, so the reply window is
  // short but where a test's controllers answer late.
  void Create(int replyWindowMs = test::ShortReplyWindowMs) {
    form = std::make_unique<TMainForm>();
    form->Cycle().SetReplyWindowMs(replyWindowMs);
    RunHandler([this] { form->FormCreate(); });
    dialog = form->EditDlgForm;
    QObject::connect(form.get(), &TMainForm::DeviceListChanged, [this] {
      rowCountsSeen.push_back(Rows());
      statusWhenRowsChanged.push_back(Status());
    });
    form->show();
    QApplication::setActiveWindow(form.get());
  }

  void TearDown() override {
    dialog = nullptr;
    form.reset();
    UseLanguage(Language::Japanese);
  }

  QString Status() const { return form->StatusBar1->currentMessage(); }
  int Rows() const { return form->ListView1->model()->rowCount(); }
  QModelIndex At(int row, int column) const { return form->ListView1->model()->index(row, column); }
  QString Cell(int row, int column) const { return At(row, column).data().toString(); }

  // The centre of a row's "DHCP" cell, blank in a static row.
  QPoint BlankCellCentre(int row) const { return form->ListView1->visualRect(At(row, 5)).center(); }

  // A row's colour as the list draws it now (a grab of the widget), and as
  // it is on the screen (what was last painted).
  QColor Drawn(int row) const { return form->ListView1->viewport()->grab().toImage().pixelColor(BlankCellCentre(row)); }
  QColor OnScreen(int row) const {
    const QPoint at = form->ListView1->viewport()->mapTo(form.get(), BlankCellCentre(row));
    return form->screen()->grabWindow(form->winId(), at.x(), at.y(), 1, 1).toImage().pixelColor(0, 0);
  }

  void AnswerFind(const QString& answer) {
    script.OnMessageBox([answer](QMessageBox& box) {
      EXPECT_EQ(box.text(), FindQuestion);
      Press(box, answer);
    });
  }

  void ExpectErrorBox() {
    script.OnMessageBox([this](QMessageBox& box) {
      errorBox = Describe(box);
      box.buttons().front()->click();
    });
  }

  void Find() {
    AnswerFind(QStringLiteral("はい(&Y)"));
    form->FindBtn->click();
  }

  bool WaitForStatus(const QString& text, int timeoutMs = 4000) {
    return test::RunLoopUntil([&] { return Status() == text; }, timeoutMs);
  }

  // As a click on the row does: it alone is selected.
  void SelectRow(int row) {
    form->ListView1->setFocus();
    form->ListView1->selectionModel()->setCurrentIndex(At(row, 0),
                                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }

  // The list's context menu as a right click at `at` (viewport coordinates)
  // opens it; none when it opened none.
  QMenu* ContextMenuAt(const QPoint& at) const {
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, form->ListView1->viewport()->mapToGlobal(at));
    QApplication::sendEvent(form->ListView1->viewport(), &event);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
  }

  void ClickCaption(int column) {
    QHeaderView& header = *form->ListView1->horizontalHeader();
    QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, QPoint(header.sectionViewportPosition(column) + 4, 8));
  }

  std::vector<QString> Column(int column) const {
    std::vector<QString> cells;
    cells.reserve(static_cast<std::size_t>(Rows()));
    for (int row = 0; row < Rows(); ++row) {
      cells.push_back(Cell(row, column));
    }
    return cells;
  }

  // Opens the dialog with EDIT, then lets `edit` change it and confirms.
  void EditAndConfirm(const std::function<void()>& edit) {
    script.Then([this] { return QApplication::activeModalWidget() == dialog; },
                [this, edit] {
                  edit();
                  dialog->UpdateBtn->click();
                });
    script.OnMessageBox([](QMessageBox& box) { Press(box, QStringLiteral("はい(&Y)")); });
    form->EditBtn->click();
  }
};

} // namespace

TEST_F(MainWindow, LayoutFollowsTheDesign) {
  Create();
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Tessaro2 For ZQ-DC810 Ver.1.00"));
  EXPECT_EQ(form->size(), QSize(789, 202));
  EXPECT_EQ(form->minimumSize(), QSize(789, 202));
  EXPECT_TRUE(form->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(form->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_EQ(form->FindBtn->geometry(), QRect(6, 8, 75, 25));
  EXPECT_EQ(form->EditBtn->geometry(), QRect(86, 8, 75, 25));
  EXPECT_TRUE(form->EditBtn->font().bold());
  EXPECT_EQ(form->ListView1->geometry(), QRect(6, 41, 770, 135));
  EXPECT_EQ(form->StatusBar1->geometry(), QRect(0, 183, 789, 19));
  EXPECT_FALSE(form->StatusBar1->isSizeGripEnabled());
  EXPECT_EQ(form->focusWidget(), form->ListView1);
  EXPECT_EQ(Rows(), 0);
  EXPECT_TRUE(Status().isEmpty());
  const QStringList captions = {"No",      "MAC Address", "IP Address",        "Subnet Mask",
                                "Gateway", "DHCP",        "PJLink IP Address", "Information"};
  const int widths[] = {30, 120, 110, 110, 110, 40, 110, 110};
  for (int c = 0; c < 8; ++c) {
    EXPECT_EQ(form->ListView1->model()->headerData(c, Qt::Horizontal).toString(), captions[c]);
    EXPECT_EQ(form->ListView1->columnWidth(c), widths[c]);
  }
  EXPECT_TRUE(form->ListView1->horizontalHeader()->sectionsClickable()); // to sort
  EXPECT_EQ(form->ListView1->horizontalHeader()->sortIndicatorSection(), -1);
  // Six rows under the header, on Windows as on Linux, whatever the fonts.
  EXPECT_EQ(form->ListView1->horizontalHeader()->height(), 18);
  EXPECT_EQ(form->ListView1->verticalHeader()->defaultSectionSize(), 17);
  EXPECT_EQ(form->ListView1->selectionMode(), QAbstractItemView::ExtendedSelection);
  EXPECT_EQ(form->ListView1->editTriggers(), QAbstractItemView::NoEditTriggers);
}

TEST_F(MainWindow, ConfirmedFindFillsTheListRowByRowAndCountsAtTheEnd) {
  Simulator sim({"--count", "5", "--dhcp-every", "2", "--info", "Hall A"});
  Create();
  Find();
  EXPECT_EQ(Rows(), 0);
  ASSERT_TRUE(WaitForStatus(QStringLiteral("検索結果 5 件")));
  EXPECT_EQ(rowCountsSeen, (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(statusWhenRowsChanged.back(), QStringLiteral("検索中…")); // until the window ends
  for (int row = 0; row < 5; ++row) {
    const DeviceRow expected = MakeDeviceRow(row, form->Found().Found()[static_cast<std::size_t>(row)].Record);
    for (int c = 0; c < 8; ++c) {
      EXPECT_EQ(Cell(row, c), QString::fromStdU16String(expected[static_cast<std::size_t>(c)]));
    }
  }
  EXPECT_EQ(Cell(0, 1), QStringLiteral("02-5A-51-00-00-01"));
  EXPECT_EQ(Cell(0, 5), QStringLiteral(" "));
  EXPECT_EQ(Cell(1, 5), QStringLiteral("Yes"));
  EXPECT_EQ(Cell(4, 7), QStringLiteral("Hall A"));

  // A second search answered No changes nothing and sends nothing.
  AnswerFind(QStringLiteral("いいえ(&N)"));
  form->FindBtn->click();
  test::RunLoopFor(600); // a few reply windows
  EXPECT_EQ(Rows(), 5);
  EXPECT_EQ(rowCountsSeen.size(), 5U);
}

// Run by adapters_test.sh from a laptop with two adapters, each to a segment
// with two controllers; disabled everywhere else.
// The list then shows the room of each row in its Adapter column, Copy All
// carries it, and the command line reads that copy back as a saved list.
TEST_F(MainWindow, DISABLED_FindListsTheControllersBehindEveryAdapter) {
  Create(ReplyWindowMs); // as the program has it, across real links
  Find();
  ASSERT_TRUE(WaitForStatus(QStringLiteral("検索結果 4 件")));
  QStringList macs;
  for (int row = 0; row < 4; ++row) {
    macs << Cell(row, 1);
    EXPECT_TRUE(Cell(row, AdapterColumn).endsWith(QStringLiteral("/24"))) << Cell(row, AdapterColumn).toStdString();
  }
  macs.sort();
  EXPECT_EQ(macs, (QStringList{"02-CC-00-00-00-01", "02-CC-00-00-00-02", "02-DD-00-00-00-01", "02-DD-00-00-00-02"}));
  EXPECT_FALSE(form->ListView1->isColumnHidden(AdapterColumn));
  const std::vector<QString> rooms = Column(AdapterColumn);
  EXPECT_EQ(std::set<QString>(rooms.begin(), rooms.end()).size(), 2U);

  QMenu* menu = ContextMenuAt(QPoint(50, 120));
  ASSERT_NE(menu, nullptr);
  menu->actions()[1]->trigger();
  menu->close();
  const QString copied = QGuiApplication::clipboard()->text();
  EXPECT_TRUE(copied.startsWith(QStringLiteral("No\tMAC Address\t"))) << copied.toStdString();
  EXPECT_TRUE(copied.section(QLatin1Char('\n'), 0, 0).trimmed().endsWith(QStringLiteral("\tInformation\tAdapter")));
  EXPECT_TRUE(copied.contains(Cell(3, AdapterColumn)));
  // The window gives the port back; the command line finds every row as copied.
  form.reset();
  QTemporaryFile list;
  ASSERT_TRUE(list.open());
  list.write(copied.toUtf8());
  list.close();
  QProcess cli;
  cli.start(QStringLiteral(TESSARO_CLI_PATH), {QStringLiteral("apply"), QStringLiteral("--dry-run"), list.fileName()});
  ASSERT_TRUE(cli.waitForFinished(20000));
  EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
}

// Run by adapters_test.sh from a laptop with two rooms, each behind an adapter
// of its own and with one address plan (room A: 02-AA-00-00-00-01 and -02,
// room B: three 02-BB-...), and a host in room A at 192.168.0.78 that is no
// controller; disabled everywhere else. A datagram from a local process adds
// no row; an address of this PC's other adapter is refused; the held address
// is asked about, No preselected; a change goes to room A alone (the script
// counts what each room heard).
TEST_F(MainWindow, DISABLED_AChangeReachesOnlyItsRoomAndAHeldAddressIsAskedAbout) {
  Create(ReplyWindowMs);
  Find();
  const MacAddress stranger = {0x02, 0xFF, 0x00, 0x00, 0x00, 0x01};
  const UdpSocket local;
  ASSERT_TRUE(local.SendTo("127.0.0.1", HostUdpPort, ReportedRecord(stranger, {false, 0xC0A80063, 0xFFFFFF00, 0, 0})));
  ASSERT_TRUE(WaitForStatus(QStringLiteral("検索結果 5 件")));
  int row = 0;
  while (row < 5 && Cell(row, MacColumn) != QStringLiteral("02-AA-00-00-00-01")) {
    ++row;
  }
  ASSERT_LT(row, 5);
  SelectRow(row);
  // Once the dialog is up: the IP address typed, and Update.
  const auto update = [this](const QString& ip) {
    script.Then([this] { return QApplication::activeModalWidget() == dialog; },
                [this, ip] {
                  dialog->IpAddrEdit->setText(ip);
                  dialog->UpdateBtn->click();
                });
  };
  // The laptop's address on room B's adapter is this PC's too.
  QString ownAddress;
  update(QStringLiteral("192.168.0.6"));
  script.OnMessageBox([&](QMessageBox& box) {
    ownAddress = box.text();
    box.escapeButton()->click();
  });
  BoxSeen question;
  update(QStringLiteral("192.168.0.78"));
  script.OnMessageBox([&](QMessageBox& box) {
    question = Describe(box);
    Press(box, QStringLiteral("いいえ(&N)"));
  });
  script.Then([this] { return QApplication::activeModalWidget() == dialog; }, [this] { dialog->CancelBtn->click(); });
  form->EditBtn->click();
  EXPECT_EQ(ownAddress, QStringLiteral("IPアドレス 192.168.0.6 はこの PC のアドレスです。"));
  EXPECT_TRUE(question.Text.startsWith(QStringLiteral("IPアドレス 192.168.0.78 には、ほかの機器（")) &&
              question.Text.endsWith(QStringLiteral("）が応答しています。\nこのアドレスを使いますか？")))
      << question.Text.toStdString();
  EXPECT_EQ(question.DefaultButton, QStringLiteral("いいえ(&N)"));

  form->StatusBar1->clearMessage();
  SelectRow(row);
  EditAndConfirm([this] { dialog->PJLinkEdit->setText(QStringLiteral("192.168.0.150")); });
  EXPECT_TRUE(WaitForStatus(QStringLiteral("検索結果 5 件")));
  EXPECT_EQ(Cell(row, PjlinkColumn), QStringLiteral("192.168.0.150"));
}

// Run by adapters_test.sh in a room of 12 controllers, 02-C0-00-00-00-01 to
// -0C at 10.20.0.10 to .21, with a host at .23 and the laptop at .25;
// disabled everywhere else. Ten of them, chosen in a list sorted by MAC from
// the highest, are readdressed from 10.20.0.20: each takes the next address
// that is free, in the order shown, and what was skipped is said.
TEST_F(MainWindow, DISABLED_ARoomIsReaddressedInTheListsOrderPastEveryAddressTaken) {
  Create(ReplyWindowMs);
  Find();
  ASSERT_TRUE(WaitForStatus(QStringLiteral("検索結果 12 件")));
  ClickCaption(MacColumn);
  ClickCaption(MacColumn); // -0C, -0B, then -0A down to -01
  form->ListView1->setFocus();
  form->ListView1->selectionModel()->select(QItemSelection(At(2, 0), At(11, 0)),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  auto* readdress = form->findChild<ReaddressDialog*>();
  auto* preview = form->findChild<PlanPreview*>();
  ASSERT_NE(readdress, nullptr);
  ASSERT_NE(preview, nullptr);
  QStringList notes;
  std::vector<QString> planned;
  script.Then([&] { return QApplication::activeModalWidget() == readdress; },
              [&] {
                EXPECT_EQ(readdress->windowTitle(), QStringLiteral("IPアドレスの一括設定"));
                readdress->FirstIpEdit->setText(QStringLiteral("10.20.0.20"));
                readdress->OkBtn->click();
              });
  script.Then([&] { return QApplication::activeModalWidget() == preview; },
              [&] {
                notes = preview->NotesText->toPlainText().split(QLatin1Char('\n'));
                for (int row = 0; row < preview->RowsTable->rowCount(); ++row) {
                  planned.push_back(preview->RowsTable->item(row, 0)->text() + QLatin1Char(' ') +
                                    preview->RowsTable->item(row, 1)->text());
                }
                preview->YesBtn->click();
              });
  script.Then([&] { return QApplication::activeModalWidget() == preview && !preview->YesBtn->isVisible(); },
              [&] { preview->NoBtn->click(); });
  form->EditBtn->click();
  EXPECT_TRUE(script.Finished());
  const std::vector<QString> expected = {
      "02-C0-00-00-00-0A 10.20.0.19 → 10.20.0.22", "02-C0-00-00-00-09 10.20.0.18 → 10.20.0.24",
      "02-C0-00-00-00-08 10.20.0.17 → 10.20.0.26", "02-C0-00-00-00-07 10.20.0.16 → 10.20.0.27",
      "02-C0-00-00-00-06 10.20.0.15 → 10.20.0.28", "02-C0-00-00-00-05 10.20.0.14 → 10.20.0.29",
      "02-C0-00-00-00-04 10.20.0.13 → 10.20.0.30", "02-C0-00-00-00-03 10.20.0.12 → 10.20.0.31",
      "02-C0-00-00-00-02 10.20.0.11 → 10.20.0.32", "02-C0-00-00-00-01 10.20.0.10 → 10.20.0.33"};
  EXPECT_EQ(planned, expected);
  const auto said = [&](const QString& start) {
    return std::ranges::any_of(notes, [&](const QString& note) { return note.startsWith(start); });
  };
  EXPECT_TRUE(said(QStringLiteral("10.20.0.20: ")) && said(QStringLiteral("10.20.0.21: ")) &&
              said(QStringLiteral("10.20.0.23: ")) && said(QStringLiteral("10.20.0.25: ")))
      << notes.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(notes.join(QLatin1Char('\n')).contains(QStringLiteral("02-C0-00-00-00-0B")));
  EXPECT_TRUE(Status().contains(QStringLiteral("確認済み: 10"))) << Status().toStdString();
  // The list shows what each controller confirmed.
  const std::vector<QString> macs = Column(MacColumn);
  const std::vector<QString> ips = Column(IpColumn);
  for (const QString& line : expected) {
    const QStringList parts = line.split(QLatin1Char(' '));
    const auto at = std::ranges::find(macs, parts[0]);
    ASSERT_NE(at, macs.end());
    EXPECT_EQ(ips[static_cast<std::size_t>(at - macs.begin())], parts.back()) << line.toStdString();
  }
}

// Run by adapters_test.sh from a laptop whose two adapters (192.168.0.5 and
// .6) reach one LAN with three controllers; disabled everywhere else. Each
// controller is listed once, its row names both adapters, and a change is
// confirmed.
TEST_F(MainWindow, DISABLED_FindListsEachControllerOnceThroughTwoAdaptersIntoOneLan) {
  Create(ReplyWindowMs);
  Find();
  ASSERT_TRUE(WaitForStatus(QStringLiteral("検索結果 3 件")));
  EXPECT_EQ(Rows(), 3);
  const QString tip = At(0, MacColumn).data(Qt::ToolTipRole).toString();
  EXPECT_TRUE(tip.contains(QStringLiteral("192.168.0.5/24")) && tip.contains(QStringLiteral("192.168.0.6/24")))
      << tip.toStdString();
  SelectRow(0);
  EditAndConfirm([this] { dialog->PJLinkEdit->setText("192.168.0.151"); });
  EXPECT_TRUE(WaitForStatus(QStringLiteral("検索結果 3 件")));
  EXPECT_TRUE(test::RunLoopUntil([&] { return Cell(0, PjlinkColumn) == QStringLiteral("192.168.0.151"); }));
}

// A box belongs to the window it was opened over: it stays above it (and on
// Windows has no taskbar entry of its own), still centred on the screen.
TEST_F(MainWindow, ABoxIsOwnedByItsWindowAndCentredOnTheScreen) {
  Create();
  const QWidget* owner = nullptr;
  QPoint offCentre;
  script.OnMessageBox([&](QMessageBox& box) {
    owner = box.parentWidget();
    offCentre = box.frameGeometry().center() - box.screen()->availableGeometry().center();
    Press(box, QStringLiteral("いいえ(&N)"));
  });
  form->FindBtn->click();
  EXPECT_TRUE(script.Finished());
  EXPECT_EQ(owner, form.get());
  EXPECT_LE(offCentre.manhattanLength(), 4);
}

TEST_F(MainWindow, EditWithoutASelectedRowDoesNothing) {
  Simulator sim({"--count", "3"});
  Create();
  bool anyModal = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] { anyModal = anyModal || QApplication::activeModalWidget(); });
  watch.start(5);
  form->EditBtn->click(); // empty list
  Find();
  ASSERT_TRUE(WaitForStatus(QStringLiteral("検索結果 3 件")));
  anyModal = false;
  form->EditBtn->click(); // rows, none selected
  SelectRow(0);
  // A double-click on the blank space below the rows clears the selection first.
  QTest::mouseDClick(form->ListView1->viewport(), Qt::LeftButton, {}, QPoint(50, 120));
  test::RunLoopFor(100);
  EXPECT_FALSE(anyModal);
  EXPECT_TRUE(form->ListView1->selectionModel()->selectedRows().isEmpty());
  // Enter on the list does nothing either.
  SelectRow(1);
  QTest::keyClick(form->ListView1, Qt::Key_Return);
  test::RunLoopFor(50);
  EXPECT_FALSE(anyModal);
}

TEST_F(MainWindow, DoubleClickOnARowOpensTheDialogForIt) {
  Simulator sim({"--count", "3"});
  Create();
  Find();
  ASSERT_TRUE(WaitForStatus(QStringLiteral("検索結果 3 件")));
  QString mac;
  script.Then([this] { return QApplication::activeModalWidget() == dialog; },
              [&] {
                mac = dialog->MacAddrEdit->text();
                dialog->CancelBtn->click();
              });
  const QRect row = form->ListView1->visualRect(At(2, 1));
  QTest::mouseClick(form->ListView1->viewport(), Qt::LeftButton, {}, row.center());
  QTest::mouseDClick(form->ListView1->viewport(), Qt::LeftButton, {}, row.center());
  EXPECT_EQ(mac, Cell(2, 1));
}

TEST_F(MainWindow, StaticEditEndsWithTheControllersNewValuesInItsRow) {
  Simulator sim({"--count", "4"});
  Create();
  Find();
  ASSERT_TRUE(WaitForStatus(QStringLiteral("検索結果 4 件")));
  SelectRow(2);
  EditAndConfirm([this] {
    dialog->IpAddrEdit->setText("10.20.30.40");
    dialog->SubnetEdit->setText("255.255.0.0");
    dialog->GatewayEdit->setText("10.20.0.1");
    dialog->PJLinkEdit->setText("10.20.0.99");
  });
  ASSERT_TRUE(test::RunLoopUntil([&] { return Cell(2, 2) == QStringLiteral("10.20.30.40"); }));
  EXPECT_EQ(Cell(2, 3), QStringLiteral("255.255.0.0"));
  EXPECT_EQ(Cell(2, 4), QStringLiteral("10.20.0.1"));
  EXPECT_EQ(Cell(2, 6), QStringLiteral("10.20.0.99"));
  EXPECT_EQ(Cell(2, 0), QStringLiteral("3"));
  EXPECT_EQ(Rows(), 4);
}

TEST_F(MainWindow, DhcpEditMarksTheRowAtOnce) {
  Simulator sim({"--count", "2", "--delay-ms", "300"});
  Create(ReplyWindowMs);
  Find();
  ASSERT_TRUE(WaitForStatus(QStringLiteral("検索結果 2 件")));
  SelectRow(1);
  EditAndConfirm([this] {
    dialog->AutoIpRadio->click();
    dialog->PJLinkEdit->setText("10.0.0.7");
  });
  // Before anything was received.
  EXPECT_EQ(Cell(1, 2), QStringLiteral("???"));
  EXPECT_EQ(Cell(1, 3), QStringLiteral("???"));
  EXPECT_EQ(Cell(1, 4), QStringLiteral("???"));
  EXPECT_EQ(Cell(1, 5), QStringLiteral("Yes"));
  EXPECT_EQ(Cell(1, 6), QStringLiteral("10.0.0.7"));
  EXPECT_EQ(Cell(0, 2), QStringLiteral("192.168.0.10"));
  // Sorted, the row it moved to keeps the marks.
  ClickCaption(MacColumn);
  ClickCaption(MacColumn);
  EXPECT_EQ(Cell(0, MacColumn), QStringLiteral("02-5A-51-00-00-02"));
  EXPECT_EQ(Cell(0, IpColumn), QStringLiteral("???"));
  EXPECT_EQ(Cell(0, PjlinkColumn), QStringLiteral("10.0.0.7"));
  EXPECT_EQ(Cell(1, IpColumn), QStringLiteral("192.168.0.10"));
  // The set reply brings the address the controller chose.
  ASSERT_TRUE(test::RunLoopUntil([&] { return Cell(0, IpColumn).startsWith("10.77."); }));
  EXPECT_EQ(Cell(0, DhcpColumn), QStringLiteral("Yes"));
}

TEST_F(MainWindow, PortTakenAtStartIsReportedAndFindWorksOnceItIsFree) {
  Simulator sim({"--count", "2"});
  auto holder = std::make_unique<UdpSocket>(HostUdpPort);
  ASSERT_TRUE(holder->Bound());
  ExpectErrorBox();
  Create();
  ASSERT_TRUE(errorBox);
  EXPECT_EQ(errorBox->Text,
            QStringLiteral("ソケットをバインドできませんでした。アドレスとポートは既に使われています。."));
  EXPECT_EQ(errorBox->Title, QStringLiteral("main_window_test")); // the first character stays as it is
  EXPECT_EQ(errorBox->Icon, QMessageBox::Critical);
  EXPECT_EQ(errorBox->Buttons, QStringList{"OK"});
  // The system's plain box, in the system's font, not the program's.
  EXPECT_FALSE(errorBox->Styled);
  EXPECT_EQ(errorBox->Font.family(), QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
  EXPECT_NE(errorBox->Font, form->font());
  EXPECT_EQ(Rows(), 1); // the empty row stays
  ASSERT_TRUE(WaitForStatus(QStringLiteral("検索結果 0 件"), 2500));
  // It shows no controller: a click selects nothing, and a sort keeps it.
  QTest::mouseClick(form->ListView1->viewport(), Qt::LeftButton, {}, BlankCellCentre(0));
  form->ListView1->setCurrentIndex(At(0, 0));
  ClickCaption(IpColumn);
  EXPECT_EQ(Rows(), 1);
  EXPECT_TRUE(form->ListView1->selectionModel()->selectedRows().isEmpty());

  errorBox.reset();
  AnswerFind(QStringLiteral("はい(&Y)"));
  ExpectErrorBox();
  form->FindBtn->click();
  ASSERT_TRUE(test::RunLoopUntil([&] { return errorBox.has_value(); }));
  EXPECT_EQ(errorBox->Text,
            QStringLiteral("ソケットをバインドできませんでした。アドレスとポートは既に使われています。."));
  EXPECT_EQ(Rows(), 0); // a confirmed search empties the list, start-up row included

  holder.reset();
  ASSERT_TRUE(test::RunLoopUntil([&] { return script.Finished() && !form->Cycle().ReplyWaiting(); }));
  Find();
  ASSERT_TRUE(test::RunLoopUntil([&] { return Rows() == 2; }));
  EXPECT_TRUE(WaitForStatus(QStringLiteral("検索結果 2 件")));
}

// Nobody answered a search that went out: only loopback here, so no adapter
// that it could have gone out through.
TEST_F(MainWindow, ASearchThatHeardNothingSaysWhomItAsked) {
  Create();
  Find();
  EXPECT_EQ(Status(), QStringLiteral("検索中…"));
  EXPECT_TRUE(WaitForStatus(QStringLiteral("検索結果 0 件（接続されたネットワークアダプターがありません）")));
}

// Unplugged (here: loopback alone, without its route): FIND and EDIT say so
// in the status bar, with no error box, and a DHCP change that did not go
// out leaves its row as it was.
TEST_F(MainWindow, UnpluggedIsSaidAndARowKeepsWhatItShowed) {
  Simulator sim({"--count", "2"});
  Create();
  Find();
  ASSERT_TRUE(WaitForStatus(QStringLiteral("検索結果 2 件")));
  ASSERT_EQ(test::RunHostCommand("ip route del 255.255.255.255 dev lo"), 0);
  SelectRow(1);
  EditAndConfirm([this] { dialog->AutoIpRadio->click(); });
  const QString unplugged = QStringLiteral("検索結果 2 件（接続されたネットワークアダプターがありません）");
  EXPECT_EQ(Status(), unplugged);
  EXPECT_EQ(Cell(1, IpColumn), QStringLiteral("192.168.0.11"));
  EXPECT_NE(Cell(1, 5), QStringLiteral("Yes"));
  Find();
  EXPECT_EQ(Status(), QStringLiteral("検索結果 0 件（接続されたネットワークアダプターがありません）"));
  ASSERT_TRUE(test::RunLoopUntil([&] { return !form->Cycle().ReplyWaiting(); }));
  ASSERT_EQ(test::RunHostCommand("ip route add 255.255.255.255 dev lo"), 0);
  EXPECT_EQ(Status(), QStringLiteral("検索結果 0 件（接続されたネットワークアダプターがありません）"));
  EXPECT_FALSE(errorBox);
}

// Unplugged while a change waits for its reply: the search that would settle
// it cannot go out, so the change is said to be in doubt, and the next FIND
// with the cable back settles it.
TEST_F(MainWindow, AChangeLeftInDoubtByAnUnplugIsSettledByTheNextFind) {
  Simulator sim({"--count", "2", "--mute-mac", "02-5A-51-00-00-02"});
  Create();
  Find();
  ASSERT_TRUE(WaitForStatus(QStringLiteral("検索結果 2 件")));
  SelectRow(1);
  EditAndConfirm([this] { dialog->PJLinkEdit->setText(QStringLiteral("192.168.0.150")); });
  ASSERT_EQ(test::RunHostCommand("ip route del 255.255.255.255 dev lo"), 0);
  EXPECT_TRUE(WaitForStatus(QStringLiteral("検索結果 0 件（接続されたネットワークアダプターがありません。"
                                           "02-5A-51-00-00-02 の設定の変更は確認できていません）")));
  Find();
  EXPECT_EQ(Status(), QStringLiteral("検索結果 0 件（接続されたネットワークアダプターがありません。"
                                     "02-5A-51-00-00-02 の設定の変更は確認できていません）"))
      << "still in doubt while unplugged";
  ASSERT_EQ(test::RunHostCommand("ip route add 255.255.255.255 dev lo"), 0);
  Find();
  EXPECT_TRUE(WaitForStatus(QStringLiteral(
      "検索結果 2 件（02-5A-51-00-00-02 から設定の応答はありませんでしたが、再検索で変更を確認しました）")));
  EXPECT_FALSE(errorBox);
}

TEST_F(MainWindow, SelectedRowIsHighlightedOnlyWhileTheListHasTheFocus) {
  Simulator sim({"--count", "3"});
  for (const bool styled : {true, false}) {
    SCOPED_TRACE(styled ? "the dark style" : "the system's look");
    LoadVisualStyle(styled ? ProgramStyleName : QStringLiteral("No Such Style"));
    Create();
    Find();
    ASSERT_TRUE(WaitForStatus(QStringLiteral("検索結果 3 件")));
    const QColor highlight = form->ListView1->palette().color(QPalette::Active, QPalette::Highlight);

    // A click selects the row and the arrow keys move the selection, both
    // visibly while the list has the focus.
    QApplication::setActiveWindow(form.get()); // the box that asked has gone
    QTest::mouseClick(form->ListView1->viewport(), Qt::LeftButton, {}, BlankCellCentre(0));
    QTest::keyClick(form->ListView1, Qt::Key_Down);
    ASSERT_EQ(form->ListView1->currentIndex().row(), 1);
    ASSERT_TRUE(test::RunLoopUntil([&] { return Near(OnScreen(1), highlight); }));
    EXPECT_TRUE(Near(Drawn(1), highlight));
    EXPECT_FALSE(Near(Drawn(0), highlight));
    EXPECT_FALSE(Near(OnScreen(0), highlight));

    // Without the focus the selected row looks like the others, on the
    // screen too; the selection itself stays.
    form->FindBtn->setFocus();
    ASSERT_TRUE(test::RunLoopUntil([&] { return OnScreen(1) == OnScreen(0); }));
    EXPECT_EQ(Drawn(1), Drawn(0));
    EXPECT_EQ(form->ListView1->selectionModel()->selectedRows().size(), 1);

    form->ListView1->setFocus();
    EXPECT_TRUE(test::RunLoopUntil([&] { return Near(OnScreen(1), highlight); }));
    TearDown();
  }
}

TEST_F(MainWindow, KeysAndDoubleClicksThatOpenTheConfirmationOrTheDialog) {
  Simulator sim({"--count", "3"});
  Create();
  Find();
  ASSERT_TRUE(WaitForStatus(QStringLiteral("検索結果 3 件")));
  enum class Opens { Nothing, FindQuestion, Dialog };
  const auto keyOn = [](QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    return [=] {
      widget->setFocus();
      QTest::keyClick(widget, key, modifiers);
    };
  };
  const auto doubleClick = [this](Qt::MouseButton button) {
    return [this, button] { QTest::mouseDClick(form->ListView1->viewport(), button, {}, BlankCellCentre(1)); };
  };
  struct Case {
    const char* what;
    std::function<void()> act;
    Opens opens;
  };
  const Case cases[] = {
      {"Enter on FIND", keyOn(form->FindBtn, Qt::Key_Return), Opens::FindQuestion},
      {"keypad Enter on FIND", keyOn(form->FindBtn, Qt::Key_Enter, Qt::KeypadModifier), Opens::FindQuestion},
      {"Space on FIND", keyOn(form->FindBtn, Qt::Key_Space), Opens::FindQuestion},
      {"Enter on EDIT", keyOn(form->EditBtn, Qt::Key_Return), Opens::Dialog},
      {"Space on EDIT", keyOn(form->EditBtn, Qt::Key_Space), Opens::Dialog},
      {"Enter on the list", keyOn(form->ListView1, Qt::Key_Return), Opens::Nothing},
      {"double-click with the left button", doubleClick(Qt::LeftButton), Opens::Dialog},
      {"double-click with the right button", doubleClick(Qt::RightButton), Opens::Nothing},
      {"double-click with the middle button", doubleClick(Qt::MiddleButton), Opens::Nothing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SelectRow(1);
    // Whatever opens is noted and closed unanswered: nothing is sent.
    std::optional<Opens> opened;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr || opened) {
        return;
      }
      const auto* box = qobject_cast<QMessageBox*>(modal);
      opened = modal == dialog                                 ? Opens::Dialog
               : box != nullptr && box->text() == FindQuestion ? Opens::FindQuestion
                                                               : Opens::Nothing;
      if (auto* window = qobject_cast<QDialog*>(modal)) {
        window->reject();
      }
    });
    watch.start(5);
    c.act();
    if (QWidget* menu = QApplication::activePopupWidget()) {
      menu->close();
    }
    EXPECT_EQ(opened.value_or(Opens::Nothing), c.opens);
    EXPECT_EQ(Rows(), 3);
  }
}

TEST_F(MainWindow, RepliesAndTheWindowsEndArriveBehindAnOpenBoxAndTheDialog) {
  // The replies come 600 ms after each request, well after the box or the
  // dialog opened and before the reply window ends.
  Simulator sim({"--count", "3", "--delay-ms", "600"});
  Create(ReplyWindowMs);
  struct Seen {
    const char* what;
    QWidget* modal;
    QString status;
  };
  std::vector<Seen> seen;
  QObject::connect(form.get(), &TMainForm::DeviceListChanged, [&] {
    seen.push_back({"rows", QApplication::activeModalWidget(), Status()});
  });
  QObject::connect(&form->Cycle(), &RequestCycle::ReplyWindowEnded, [&] {
    seen.push_back({"end", QApplication::activeModalWidget(), Status()});
  });

  // A search runs while a second FIND waits for its answer.
  Find();
  QMessageBox* question = nullptr;
  script.Then(
      [&] {
        return ModalScript::TopMessageBox() != nullptr && !seen.empty() && seen.back().what == std::string("end");
      },
      [&] {
        question = ModalScript::TopMessageBox();
        Press(*question, QStringLiteral("いいえ(&N)"));
      },
      "the search's end behind the question");
  form->FindBtn->click();
  ASSERT_EQ(seen.size(), 4U);
  for (const Seen& s : seen) {
    SCOPED_TRACE(s.what);
    EXPECT_EQ(s.modal, question);
  }
  EXPECT_EQ(seen.back().status, QStringLiteral("検索結果 3 件"));
  EXPECT_EQ(Rows(), 3);

  // A set request's reply arrives and its window ends while the dialog is
  // open for another row.
  SelectRow(1);
  EditAndConfirm([this] { dialog->IpAddrEdit->setText("192.168.0.50"); });
  seen.clear();
  SelectRow(0);
  script.Then([&] { return QApplication::activeModalWidget() == dialog && seen.size() == 2; },
              [&] { dialog->CancelBtn->click(); }, "the set reply's window end behind the dialog");
  form->EditBtn->click();
  std::vector<std::string> order;
  for (const Seen& s : seen) {
    SCOPED_TRACE(s.what);
    order.emplace_back(s.what);
    EXPECT_EQ(s.modal, dialog);
    EXPECT_EQ(s.status, QStringLiteral("検索結果 3 件"));
  }
  EXPECT_EQ(order, (std::vector<std::string>{"rows", "end"}));
  EXPECT_EQ(Cell(1, 2), QStringLiteral("192.168.0.50"));
}

TEST_F(MainWindow, CopyTakesTheSelectedRowWholeAndTheInformationTooltipShowsItsText) {
  Simulator sim({"--count", "3", "--dhcp-every", "2", "--info", "<i>A  B</i>  &"});
  Create();
  Find();
  ASSERT_TRUE(WaitForStatus(QStringLiteral("検索結果 3 件")));
  const auto expectedRow = [this](int row) {
    QStringList cells;
    for (const std::u16string& cell : MakeDeviceRow(row, form->Found().Found()[static_cast<std::size_t>(row)].Record)) {
      cells << QString::fromStdU16String(cell);
    }
    return cells.join('\t');
  };
  QClipboard* clipboard = QGuiApplication::clipboard();

  SelectRow(1);
  clipboard->clear();
  QTest::keyClick(form->ListView1, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(clipboard->text(), expectedRow(1));
  EXPECT_TRUE(clipboard->text().contains(QStringLiteral("\tYes\t"))) << "the DHCP row";

  // The context menu of a selected row holds Copy, then Copy All.
  SelectRow(2);
  clipboard->clear();
  QMenu* menu = ContextMenuAt(BlankCellCentre(2));
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->actions().size(), 6); // Copy, Copy All, a line, Readdress, Open plan, Save list
  EXPECT_TRUE(menu->actions().front()->text().startsWith(QStringLiteral("コピー(&C)\t")));
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions().front()).center());
  EXPECT_EQ(clipboard->text(), expectedRow(2));
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

  // No selected row: only Copy All in the menu, and Ctrl+C copies nothing.
  form->ListView1->clearSelection();
  clipboard->clear();
  menu = ContextMenuAt(QPoint(50, 120));
  ASSERT_NE(menu, nullptr);
  EXPECT_FALSE(menu->actions().front()->isEnabled());
  menu->close();
  QTest::keyClick(form->ListView1, Qt::Key_C, Qt::ControlModifier);
  EXPECT_TRUE(clipboard->text().isEmpty());

  // The information cell's tooltip shows its text as it is, never as markup.
  const QString info = Cell(0, 7);
  ASSERT_EQ(info, QStringLiteral("<i>A  B</i>  &"));
  const QString tip = At(0, 7).data(Qt::ToolTipRole).toString();
  EXPECT_EQ(Qt::mightBeRichText(tip) ? QTextDocumentFragment::fromHtml(tip).toPlainText() : tip, info);
}

TEST(ErrorBox, CaptionAndTextRules) {
  EXPECT_EQ(ErrorBoxCaption("Tessaro2.exe"), QStringLiteral("Tessaro2"));
  EXPECT_EQ(ErrorBoxCaption("TESSARO2.EXE"), QStringLiteral("Tessaro2"));
  EXPECT_EQ(ErrorBoxCaption("My.Tool.exe"), QStringLiteral("My"));
  EXPECT_EQ(ErrorBoxCaption("tessaro2"), QStringLiteral("Tessaro2").toLower());
  EXPECT_EQ(ErrorBoxText("Failed"), QStringLiteral("Failed."));
  EXPECT_EQ(ErrorBoxText("Failed."), QStringLiteral("Failed."));
  EXPECT_EQ(ErrorBoxText("Failed-"), QStringLiteral("Failed-")); // "-" is below "."
  EXPECT_EQ(ErrorBoxText("失敗しました。"), QStringLiteral("失敗しました。."));
  EXPECT_EQ(ErrorBoxText(""), QString());
}

// A network failure in the error box: the endpoint's own words in Japanese,
// the command line's in English.
TEST(ErrorBox, ANetworkFailureInTheWindowsLanguage) {
  const NetworkFailure failure(NetworkFailure::Cause::SocketError, 10051,
                               "Socket エラー # 10051\r\nネットワークに到達できません。");
  EXPECT_EQ(ErrorMessage(failure), QStringLiteral("Socket エラー # 10051\r\nネットワークに到達できません。"));
  UseLanguage(Language::English);
  EXPECT_EQ(ErrorMessage(failure), QStringLiteral("Socket error 10051: the network is unreachable"));
  UseLanguage(Language::Japanese);
}

TEST(ProgramStart, MissingStyleIsReportedAndTheSystemLookUsed) {
  EXPECT_TRUE(LoadVisualStyle(ProgramStyleName));
  ModalScript script;
  std::optional<BoxSeen> seen;
  QString mainSheet;
  script.OnMessageBox([&](QMessageBox& box) {
    seen = Describe(box);
    box.buttons().front()->click();
  });
  QPoint offCentre;
  script.Then([] { return qobject_cast<TMainForm*>(QApplication::activeWindow()) != nullptr; },
              [&] {
                QWidget* main = QApplication::activeWindow();
                offCentre = main->geometry().center() - QGuiApplication::primaryScreen()->availableGeometry().center();
                mainSheet = main->styleSheet();
                QApplication::activeWindow()->close();
              });
  RunProgram(*qApp, "No Such Style", {QStringLiteral("--language"), QStringLiteral("ja")});
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->Title, QStringLiteral("エラー"));
  EXPECT_EQ(seen->Text, QStringLiteral("スタイル 'No Such Style' が見つかりません"));
  EXPECT_EQ(seen->Buttons, QStringList{"閉じる(&C)"});
  EXPECT_FALSE(seen->Styled);
  EXPECT_TRUE(mainSheet.isEmpty());
  EXPECT_LE(offCentre.manhattanLength(), 4) << "the main window starts centred on the screen"; // rounding of odd sizes
}

// The .ico that Explorer, the Start menu and the MSI show is the picture the
// window draws, at every size Windows asks for: 256 pixels (large icons,
// tiles) down to 16.
TEST(ProgramIcon, TheIcoHoldsTheWindowsPictureAtEverySizeUpTo256) {
  QFile file(QStringLiteral(TESSARO_ICON_PATH));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray ico = file.readAll();
  ASSERT_GE(ico.size(), 6);
  // Byte by byte: GCC warns falsely (-Warray-bounds, with the sanitizers) on
  // qFromLittleEndian over a QByteArray's data.
  const auto little = [&ico](qsizetype at, int bytes) {
    quint32 value = 0;
    for (int k = bytes; k-- > 0;) {
      value = value << 8 | static_cast<unsigned char>(ico.at(at + k));
    }
    return value;
  };
  const auto word = [&](qsizetype at) { return static_cast<int>(little(at, 2)); };
  const auto dword = [&](qsizetype at) { return static_cast<qsizetype>(little(at, 4)); };
  std::set<int> sizes;
  for (int entry = 0; entry < word(4); ++entry) {
    const qsizetype at = 6 + 16 * entry;
    ASSERT_LE(at + 16, ico.size());
    const int size = static_cast<unsigned char>(ico[at]) == 0 ? 256 : static_cast<unsigned char>(ico[at]);
    SCOPED_TRACE(size);
    const QImage stored = QImage::fromData(ico.mid(dword(at + 12), dword(at + 8)), "PNG");
    ASSERT_EQ(stored.size(), QSize(size, size));
    const QImage drawn = ProgramIcon().pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(drawn.size(), stored.size());
    // Antialiased edges may round apart between two builds of Qt's painter.
    int apart = 0;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        const QColor a = drawn.pixelColor(x, y);
        const QColor b = stored.pixelColor(x, y);
        apart += std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue()),
                           std::abs(a.alpha() - b.alpha())}) > 8
                     ? 1
                     : 0;
      }
    }
    EXPECT_EQ(apart, 0);
    sizes.insert(size);
  }
  EXPECT_EQ(sizes, (std::set<int>{16, 32, 48, 64, 128, 256}));
}

// A row pasted into a terminal or a spreadsheet keeps its eight cells and
// runs nothing.
TEST_F(MainWindow, CopyEscapesControlCharactersAndGuardsFormulas) {
  Simulator sim({"--count", "1", "--info", QString::fromLatin1("=1+1\t\r\nX\x1b")});
  Create();
  Find();
  ASSERT_TRUE(WaitForStatus(QStringLiteral("検索結果 1 件")));
  SelectRow(0);
  QGuiApplication::clipboard()->clear();
  QTest::keyClick(form->ListView1, Qt::Key_C, Qt::ControlModifier);
  const QString copied = QGuiApplication::clipboard()->text();
  EXPECT_EQ(copied.count('\t'), 7) << copied.toStdString();
  EXPECT_TRUE(copied.endsWith(QStringLiteral("\t'=1+1\\x09\\x0d\\x0aX\\x1b"))) << copied.toStdString();
}

// A copied row reads back as the command line's lists do: a cell with a
// quote is quoted, and a backslash escaped, so that \x41 stays four
// characters.
TEST_F(MainWindow, CopyQuotesACellWithAQuoteAndEscapesABackslash) {
  Simulator sim({"--count", "1", "--info", QStringLiteral("a,b\"c\\x41")});
  Create();
  Find();
  ASSERT_TRUE(WaitForStatus(QStringLiteral("検索結果 1 件")));
  SelectRow(0);
  QGuiApplication::clipboard()->clear();
  QTest::keyClick(form->ListView1, Qt::Key_C, Qt::ControlModifier);
  const QString copied = QGuiApplication::clipboard()->text();
  EXPECT_TRUE(copied.endsWith(QStringLiteral("\t\"a,b\"\"c\\x5cx41\""))) << copied.toStdString();
}

// A site of 45 where one room of 10 answers late in the reply window: every
// controller is listed, and an enlarged window shows more of them, with the
// buttons and the status bar where they were; it is never made smaller.
TEST_F(MainWindow, EveryControllerIsListedAndAnEnlargedWindowShowsMoreOfThem) {
  Simulator sim({"--count", "45", "--late", "10:300"});
  Create(ReplyWindowMs);
  Find();
  ASSERT_TRUE(WaitForStatus(QStringLiteral("検索結果 45 件"), 5000));
  ASSERT_EQ(Rows(), 45);
  EXPECT_EQ(Cell(44, MacColumn), QStringLiteral("02-5A-51-00-00-2D"));
  EXPECT_EQ(Cell(44, NoColumn), QStringLiteral("45"));
  const auto rowsInSight = [this] {
    const QTableView& list = *form->ListView1;
    return list.rowAt(list.viewport()->height() - 1) - list.rowAt(0) + 1;
  };
  const int before = rowsInSight();
  form->resize(789, 600);
  EXPECT_GE(rowsInSight(), before + 20);
  EXPECT_EQ(form->ListView1->geometry(), QRect(6, 41, 770, 533));
  EXPECT_EQ(form->FindBtn->geometry(), QRect(6, 8, 75, 25));
  EXPECT_EQ(form->StatusBar1->geometry(), QRect(0, 581, 789, 19));
  form->resize(400, 100);
  EXPECT_EQ(form->size(), QSize(789, 202));
}

// The list saved with Ctrl+S (a path typed into the file dialog's name field
// and Enter) is what find --format csv writes, with a byte-order mark: diff
// reads the two as equal. A plan opened with Ctrl+O is refused whole, naming
// its line, and sends nothing; a good one is previewed and sent on Yes.
TEST_F(MainWindow, ASavedListReadsBackAndAnOpenedPlanIsCheckedLikeApply) {
  Simulator sim({"--count", "5", "--dhcp-every", "4"}, test::RequestLog::On);
  QTemporaryDir folder;
  const QString found = folder.filePath(QStringLiteral("find.csv"));
  const QString saved = folder.filePath(QStringLiteral("saved.csv"));
  QProcess cli;
  cli.setStandardOutputFile(found);
  cli.start(QStringLiteral(TESSARO_CLI_PATH),
            {QStringLiteral("find"), QStringLiteral("--format"), QStringLiteral("csv")});
  ASSERT_TRUE(cli.waitForFinished(20000));
  ASSERT_EQ(cli.exitCode(), 0);
  Create();
  Find();
  ASSERT_TRUE(WaitForStatus(QStringLiteral("検索結果 5 件")));
  ClickCaption(IpColumn); // the file keeps the order heard
  ClickCaption(IpColumn);
  // Types into whatever has the focus in the file dialog, then Enter.
  const auto typePath = [this](const QString& path) {
    script.Then([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr; },
                [path] {
                  QTest::keyClicks(QApplication::focusWidget(), path);
                  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                });
  };
  // Offscreen, no window is active once a box has closed; on a desktop the
  // window is again, and its keys work.
  QApplication::setActiveWindow(form.get());
  typePath(saved);
  QTest::keyClick(form->ListView1, Qt::Key_S, Qt::ControlModifier);
  ASSERT_TRUE(script.Finished());
  QFile file(saved);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll().startsWith("\xEF\xBB\xBF"));
  cli.setStandardOutputFile(QProcess::nullDevice());
  cli.start(QStringLiteral(TESSARO_CLI_PATH), {QStringLiteral("diff"), found, saved});
  ASSERT_TRUE(cli.waitForFinished(20000));
  EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();

  const QString plan = folder.filePath(QStringLiteral("plan.csv"));
  const auto writePlan = [&](const char* text) {
    QFile out(plan);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(text);
  };
  writePlan("mac,ip\n02-5A-51-00-00-01,192.168.0.40\n02-5A-51-00-00-02,192.168.0.300\n");
  QString refusal;
  QApplication::setActiveWindow(form.get());
  typePath(plan);
  script.OnMessageBox([&](QMessageBox& box) {
    refusal = box.text();
    box.buttons().front()->click();
  });
  QTest::keyClick(form->ListView1, Qt::Key_O, Qt::ControlModifier);
  EXPECT_TRUE(script.Finished());
  EXPECT_TRUE(refusal.contains(QStringLiteral("plan.csv:3: "))) << refusal.toStdString();
  test::RunLoopFor(200);
  EXPECT_FALSE(sim.Log().contains("set request")) << sim.Log().toStdString();

  writePlan("mac,ip\n02-5A-51-00-00-01,192.168.0.40\n02-5A-51-00-00-02,192.168.0.41\n");
  auto* preview = form->findChild<PlanPreview*>();
  ASSERT_NE(preview, nullptr);
  int rowsShown = 0;
  QApplication::setActiveWindow(form.get());
  typePath(plan);
  script.Then([&] { return QApplication::activeModalWidget() == preview && preview->YesBtn->isEnabled(); },
              [&] {
                rowsShown = preview->RowsTable->rowCount();
                preview->YesBtn->click();
              });
  script.Then([&] { return QApplication::activeModalWidget() == preview && !preview->YesBtn->isVisible(); },
              [&] { preview->NoBtn->click(); });
  QTest::keyClick(form->ListView1, Qt::Key_O, Qt::ControlModifier);
  EXPECT_TRUE(script.Finished());
  EXPECT_EQ(rowsShown, 2);
  EXPECT_TRUE(Status().contains(QStringLiteral("確認済み: 2"))) << Status().toStdString();
  EXPECT_EQ(sim.Log().count("set request"), 2);
}

// Three of five controllers readdressed from 192.168.0.50 on this PC's own
// network: the one that takes its change without a word is decided by one
// more search, as apply does, and each row's outcome and the summary say so.
// The preview cannot be closed while the requests go out.
TEST_F(MainWindow, AReaddressSaysWhatBecameOfEachRow) {
  Simulator sim({"--count", "5", "--mute-mac", "02-5A-51-00-00-02"}, test::RequestLog::On);
  Create();
  Find();
  ASSERT_TRUE(WaitForStatus(QStringLiteral("検索結果 5 件")));
  form->ListView1->setFocus();
  form->ListView1->selectionModel()->select(QItemSelection(At(0, 0), At(2, 0)),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  auto* readdress = form->findChild<ReaddressDialog*>();
  auto* preview = form->findChild<PlanPreview*>();
  std::vector<QString> outcomes;
  bool stayedOpen = false;
  script.Then([&] { return QApplication::activeModalWidget() == readdress; },
              [&] {
                readdress->FirstIpEdit->setText(QStringLiteral("192.168.0.50"));
                readdress->OkBtn->click();
              });
  script.Then([&] { return QApplication::activeModalWidget() == preview && preview->YesBtn->isEnabled(); },
              [&] {
                preview->YesBtn->click();
                QTest::keyClick(preview, Qt::Key_Escape); // while the requests go out: a stop, not a close
                stayedOpen = preview->isVisible();
              });
  script.Then([&] { return QApplication::activeModalWidget() == preview && !preview->YesBtn->isVisible(); },
              [&] {
                for (int row = 0; row < preview->RowsTable->rowCount(); ++row) {
                  outcomes.push_back(preview->RowsTable->item(row, 5)->text());
                }
                preview->NoBtn->click();
              });
  form->EditBtn->click();
  EXPECT_TRUE(script.Finished());
  EXPECT_TRUE(stayedOpen);
  // Stopped after the first row: the others are not sent, and the summary
  // names the one sent to.
  EXPECT_EQ(outcomes, (std::vector<QString>{"確認済み", "未送信", "未送信"}));
  EXPECT_TRUE(Status().contains(QStringLiteral("02-5A-51-00-00-01"))) << Status().toStdString();
  EXPECT_EQ(sim.Log().count("set request"), 1);

  // Again, to the end: the silent one is changed, as one more search shows.
  form->ListView1->selectionModel()->select(QItemSelection(At(1, 0), At(2, 0)),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  outcomes.clear();
  script.Then([&] { return QApplication::activeModalWidget() == readdress; },
              [&] {
                readdress->FirstIpEdit->setText(QStringLiteral("192.168.0.60"));
                readdress->OkBtn->click();
              });
  script.Then([&] { return QApplication::activeModalWidget() == preview && preview->YesBtn->isEnabled(); },
              [&] { preview->YesBtn->click(); });
  script.Then([&] { return QApplication::activeModalWidget() == preview && !preview->YesBtn->isVisible(); },
              [&] {
                for (int row = 0; row < preview->RowsTable->rowCount(); ++row) {
                  outcomes.push_back(preview->RowsTable->item(row, 5)->text());
                }
                preview->NoBtn->click();
              });
  QApplication::setActiveWindow(form.get());
  form->EditBtn->click();
  EXPECT_TRUE(script.Finished());
  EXPECT_EQ(outcomes, (std::vector<QString>{"変更済み（再検索で確認）", "確認済み"}));
  EXPECT_EQ(Cell(1, IpColumn), QStringLiteral("192.168.0.60"));
  EXPECT_EQ(Cell(2, IpColumn), QStringLiteral("192.168.0.61"));
}

// A controller's information text with line breaks, escapes and other control
// characters changes nothing outside its own cell.
TEST_F(MainWindow, ControlCharactersInAnInformationTextStayInTheirCell) {
  int infoLeft = 0;
  int rowsBottom = 0;
  const auto listImage = [&](const QString& info) {
    Simulator sim({"--count", "3", "--info", info});
    Create();
    Find();
    EXPECT_TRUE(WaitForStatus(QStringLiteral("検索結果 3 件")));
    EXPECT_EQ(Cell(2, 7), info);
    infoLeft = form->ListView1->columnViewportPosition(7);
    rowsBottom = form->ListView1->rowViewportPosition(2) + form->ListView1->rowHeight(2);
    QImage image = form->ListView1->viewport()->grab().toImage();
    TearDown();
    return image;
  };
  const QImage plain = listImage(QStringLiteral("Hall"));
  const QImage hostile = listImage(QString::fromLatin1("\n\n\r\x1b[1A\b\x7f\t\x1b]0\a"));
  ASSERT_EQ(plain.size(), hostile.size());
  ASSERT_GT(infoLeft, 0);
  int differing = 0;
  int differingInCells = 0; // the two texts are drawn, and drawn differently
  for (int y = 0; y < plain.height(); ++y) {
    for (int x = 0; x < plain.width(); ++x) {
      const bool inInfoCells = y < rowsBottom && x >= infoLeft;
      (inInfoCells ? differingInCells : differing) += plain.pixel(x, y) != hostile.pixel(x, y) ? 1 : 0;
    }
  }
  EXPECT_EQ(differing, 0) << "pixels changed outside the Information cells";
  EXPECT_GT(differingInCells, 0);
}

// A caption's click sorts by its column, addresses by value; a second click
// reverses; the order and the selected controller survive a set reply and a
// second FIND, and "No" stays each controller's slot.
TEST_F(MainWindow, TheListSortsByAColumnAndKeepsItsOrderAndSelection) {
  Simulator sim({"--count", "4"});
  Create();
  Find();
  ASSERT_TRUE(WaitForStatus(QStringLiteral("検索結果 4 件")));
  // 192.168.0.9 comes before 192.168.0.10 by value, after it as text.
  SelectRow(2);
  EditAndConfirm([this] { dialog->IpAddrEdit->setText("192.168.0.9"); });
  ASSERT_TRUE(test::RunLoopUntil([&] { return Cell(2, IpColumn) == QStringLiteral("192.168.0.9"); }));
  ASSERT_EQ(Column(IpColumn), (std::vector<QString>{"192.168.0.10", "192.168.0.11", "192.168.0.9", "192.168.0.13"}));

  ClickCaption(IpColumn);
  EXPECT_EQ(Column(IpColumn), (std::vector<QString>{"192.168.0.9", "192.168.0.10", "192.168.0.11", "192.168.0.13"}));
  EXPECT_EQ(Column(NoColumn), (std::vector<QString>{"3", "1", "2", "4"}));
  ClickCaption(IpColumn);
  const std::vector<QString> descending = {"192.168.0.13", "192.168.0.11", "192.168.0.10", "192.168.0.9"};
  EXPECT_EQ(Column(IpColumn), descending);
  EXPECT_EQ(form->ListView1->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);

  // The controller in slot 1 (second row now) gets a new address; its set
  // reply rebuilds the list.
  SelectRow(2);
  const QString selectedMac = Cell(2, MacColumn);
  EditAndConfirm([this] { dialog->IpAddrEdit->setText("192.168.0.12"); });
  ASSERT_TRUE(test::RunLoopUntil([&] { return Column(IpColumn)[1] == QStringLiteral("192.168.0.12"); }));
  EXPECT_EQ(Column(IpColumn), (std::vector<QString>{"192.168.0.13", "192.168.0.12", "192.168.0.11", "192.168.0.9"}));
  const QModelIndexList selected = form->ListView1->selectionModel()->selectedRows();
  ASSERT_EQ(selected.size(), 1);
  EXPECT_EQ(Cell(selected.front().row(), MacColumn), selectedMac);

  // A second FIND: the new rows in the chosen order; EDIT opens the
  // controller of the row selected, not of the slot with its row number.
  Find();
  ASSERT_TRUE(WaitForStatus(QStringLiteral("検索結果 4 件")));
  EXPECT_EQ(Column(IpColumn), (std::vector<QString>{"192.168.0.13", "192.168.0.12", "192.168.0.11", "192.168.0.9"}));
  ClickCaption(MacColumn);
  EXPECT_EQ(Column(NoColumn), (std::vector<QString>{"1", "2", "3", "4"}));
  ClickCaption(MacColumn);
  EXPECT_EQ(Column(NoColumn), (std::vector<QString>{"4", "3", "2", "1"}));
  SelectRow(0);
  script.Then([this] { return QApplication::activeModalWidget() == dialog; },
              [this] {
                EXPECT_EQ(dialog->MacAddrEdit->text(), Cell(0, MacColumn));
                dialog->CancelBtn->click();
              });
  form->EditBtn->click();
  EXPECT_TRUE(script.Finished());
}

// The status bar tells what became of a change. Confirmed: the count alone.
// Not confirmed within the reply window (a late reply, none, one holding the
// old settings, a controller gone): it says so, and one more search, made
// without a question, settles what the list and the status bar then show.
TEST_F(MainWindow, AChangeThatIsNotConfirmedIsSettledByOneMoreSearch) {
  Simulator sim({"--count", "5", "--set-delay-ms", "600", "--mute-mac", "02-5A-51-00-00-02", "--keep-settings-mac",
                 "02-5A-51-00-00-03", "--leave-mac", "02-5A-51-00-00-04", "--silent-mac", "02-5A-51-00-00-05"});
  Create();
  Find();
  ASSERT_TRUE(WaitForStatus(QStringLiteral("検索結果 5 件")));
  struct Case {
    const char* mac;
    const char* ipSent;
    const char* settled;
    const char* ipShown; // none: the controller is no longer listed
  };
  const Case cases[] = {
      {"02-5A-51-00-00-01", "192.168.0.50",
       "検索結果 5 件（02-5A-51-00-00-01 から設定の応答はありませんでしたが、再検索で変更を確認しました）",
       "192.168.0.50"},
      {"02-5A-51-00-00-02", "192.168.0.51",
       "検索結果 5 件（02-5A-51-00-00-02 から設定の応答はありませんでしたが、再検索で変更を確認しました）",
       "192.168.0.51"},
      {"02-5A-51-00-00-03", "192.168.0.52",
       "検索結果 5 件（02-5A-51-00-00-03 から設定の応答がなく、再検索でも設定は変わっていません）", "192.168.0.12"},
      {"02-5A-51-00-00-05", "192.168.0.54",
       "検索結果 5 件（02-5A-51-00-00-05 から設定の応答がなく、再検索でも設定は変わっていません）", "192.168.0.14"},
      {"02-5A-51-00-00-04", "192.168.0.53",
       "検索結果 4 件（02-5A-51-00-00-04 から設定の応答がなく、再検索でも見つかりません）", nullptr},
  };
  const auto rowOf = [this](const char* mac) {
    const std::vector<QString> macs = Column(MacColumn);
    return static_cast<int>(std::ranges::find(macs, QString::fromUtf8(mac)) - macs.begin());
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mac);
    form->StatusBar1->clearMessage();
    SelectRow(rowOf(c.mac));
    EditAndConfirm([this, &c] { dialog->IpAddrEdit->setText(c.ipSent); });
    ASSERT_TRUE(
        WaitForStatus(QStringLiteral("検索中…（%1 から設定の応答がありません）").arg(QString::fromUtf8(c.mac))));
    ASSERT_TRUE(WaitForStatus(QString::fromUtf8(c.settled)));
    const int row = rowOf(c.mac);
    if (c.ipShown == nullptr) {
      EXPECT_EQ(row, Rows());
    } else {
      ASSERT_LT(row, Rows());
      EXPECT_EQ(Cell(row, IpColumn), QString::fromUtf8(c.ipShown));
      EXPECT_EQ(form->ListView1->selectionModel()->selectedRows().value(0).row(), row) << "still selected";
    }
  }
}

// Copy All in the list's menu: a line of the captions, then every row as
// shown, each cell escaped and guarded as Copy has it.
TEST_F(MainWindow, CopyAllTakesTheCaptionsAndEveryRowInTheOrderShown) {
  Simulator sim({"--count", "3", "--info", "=1+1"});
  Create();
  Find();
  ASSERT_TRUE(WaitForStatus(QStringLiteral("検索結果 3 件")));
  ClickCaption(NoColumn);
  ClickCaption(NoColumn); // the last slot first
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  QMenu* menu = ContextMenuAt(QPoint(50, 120));
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->actions().size(), 6); // Copy, Copy All, a line, Readdress, Open plan, Save list
  EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("すべてコピー(&A)"));
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions()[1]).center());
  const QString expected =
      QStringLiteral("No\tMAC Address\tIP Address\tSubnet Mask\tGateway\tDHCP\tPJLink IP Address\tInformation\n"
                     "3\t02-5A-51-00-00-03\t192.168.0.12\t255.255.255.0\t192.168.0.1\t \t192.168.0.102\t'=1+1\n"
                     "2\t02-5A-51-00-00-02\t192.168.0.11\t255.255.255.0\t192.168.0.1\t \t192.168.0.101\t'=1+1\n"
                     "1\t02-5A-51-00-00-01\t192.168.0.10\t255.255.255.0\t192.168.0.1\t \t192.168.0.100\t'=1+1\n");
#ifdef Q_OS_WIN
  EXPECT_EQ(clipboard->text(), QString(expected).replace("\n", "\r\n"));
#else
  EXPECT_EQ(clipboard->text(), expected);
#endif
}

// A new address is held against every controller the search heard; and a MAC
// that two devices answer for is refused before the dialog opens: its set
// request would reach both.
TEST_F(MainWindow, AChangeIsHeldAgainstEveryControllerHeardAndATwinIsRefused) {
  Simulator sim({"--count", "40", "--conflict-mac", "02-5A-51-00-00-02"}, test::RequestLog::On);
  Create();
  Find();
  ASSERT_TRUE(WaitForStatus(QStringLiteral("検索結果 40 件")));
  QString warning;
  SelectRow(0);
  script.Then([this] { return QApplication::activeModalWidget() == dialog; },
              [this] {
                dialog->IpAddrEdit->setText(QStringLiteral("192.168.0.45")); // the 36th
                dialog->UpdateBtn->click();
              });
  script.OnMessageBox([&](QMessageBox& box) {
    warning = box.text();
    box.buttons().front()->click();
  });
  script.Then([this] { return QApplication::activeModalWidget() == dialog; }, [this] { dialog->CancelBtn->click(); });
  form->EditBtn->click();
  EXPECT_EQ(warning, QStringLiteral("IPアドレス 192.168.0.45 は 02-5A-51-00-00-24 の IPアドレスです。"));

  bool dialogOpened = false;
  QObject::connect(dialog, &QDialog::finished, [&] { dialogOpened = true; });
  SelectRow(1);
  script.OnMessageBox([&](QMessageBox& box) {
    warning = box.text();
    box.buttons().front()->click();
  });
  form->EditBtn->click();
  EXPECT_TRUE(warning.startsWith(QStringLiteral("02-5A-51-00-00-02 には 2 台の機器が応答しています（IPアドレス ")))
      << warning.toStdString();
  EXPECT_TRUE(warning.contains(QStringLiteral("192.168.0.11")) && warning.contains(QStringLiteral("192.168.0.50")))
      << warning.toStdString();
  EXPECT_FALSE(dialogOpened);
  test::RunLoopFor(300);
  EXPECT_FALSE(sim.Log().contains("set request")) << sim.Log().toStdString();
}

// A set reply counts only for the set request in flight, and only from where
// it went (here loopback alone): one for another controller, or one through
// IPv6, changes no row and confirms nothing; the controller's own confirms.
TEST_F(MainWindow, OnlyTheAnswerToTheSetInFlightChangesARow) {
  Simulator sim({"--count", "2", "--mute-mac", "02-5A-51-00-00-02"});
  Create(ReplyWindowMs);
  Find();
  ASSERT_TRUE(test::RunLoopUntil([&] { return Rows() == 2; }));
  ASSERT_TRUE(WaitForStatus(QStringLiteral("検索結果 2 件")));
  const MacAddress first = {0x02, 0x5A, 0x51, 0x00, 0x00, 0x01};
  const MacAddress second = {0x02, 0x5A, 0x51, 0x00, 0x00, 0x02};
  // A set reply of a controller, with its settings changed by `change`.
  const auto setReply = [this](const MacAddress& mac, const std::function<void(NetworkSettings&)>& change) {
    DiscoveryPacket reply = form->Found().Find(mac)->Record;
    NetworkSettings settings = ReadNetworkSettings(reply);
    change(settings);
    WriteNetworkSettings(reply, settings);
    reply[CommandOffset] = CmdSetNetwork;
    return reply;
  };
  const DiscoveryPacket confirms = setReply(second, [](NetworkSettings& s) { s.PJLink = 0xC0A80096; });
  const DiscoveryPacket another = setReply(first, [](NetworkSettings& s) { s.Ip = 0x0A424242; });
  const QString firstIp = Cell(0, IpColumn);

  SelectRow(1);
  EditAndConfirm([this] { dialog->PJLinkEdit->setText(QStringLiteral("192.168.0.150")); });
  const UdpSocket ipv6(0, UdpSocket::Family::Ipv6);
  const UdpSocket ipv4;
  ASSERT_TRUE(ipv6.Bound() && ipv4.Bound());
  ASSERT_TRUE(ipv6.SendTo("::1", HostUdpPort, confirms));
  ASSERT_TRUE(ipv4.SendTo("127.0.0.1", HostUdpPort, another));
  test::RunLoopFor(200);
  EXPECT_EQ(Cell(0, IpColumn), firstIp) << "no set request went to that controller";
  EXPECT_NE(Cell(1, PjlinkColumn), QStringLiteral("192.168.0.150")) << "through IPv6, where the request did not go";
  ASSERT_TRUE(ipv4.SendTo("127.0.0.1", HostUdpPort, confirms));
  ASSERT_TRUE(test::RunLoopUntil([&] { return Cell(1, PjlinkColumn) == QStringLiteral("192.168.0.150"); }));
  ASSERT_TRUE(WaitForStatus(QStringLiteral("検索結果 2 件")));
  EXPECT_EQ(Cell(0, IpColumn), firstIp);
}

// A tooltip shows each of its lines whole: one adapter on one line, however
// long its name, two on two.
TEST(ListTooltip, EachLineWhole) {
  const auto height = [](const QString& text) {
    QToolTip::showText(QPoint(100, 100), PlainToolTip(text));
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (widget->objectName() == QStringLiteral("qtooltip_label") && widget->isVisible()) {
        return widget->height();
      }
    }
    return -1;
  };
  const int oneLine = height(QStringLiteral("Ethernet"));
  ASSERT_GT(oneLine, 0);
  EXPECT_EQ(height(QStringLiteral("Ethernet 2 (Realtek USB GbE Family Controller) 192.168.100.205/24")), oneLine);
  EXPECT_GT(height(QStringLiteral("Ethernet 192.168.0.5/24\nWi-Fi 192.168.1.6/24")), oneLine);
  QToolTip::hideText();
}

// In English the window's texts, its boxes' and its menu's are English.
TEST_F(MainWindow, TheWindowSpeaksEnglishWhereChosen) {
  UseLanguage(Language::English);
  Simulator sim({"--count", "2"});
  Create();
  BoxSeen question;
  script.OnMessageBox([&question](QMessageBox& box) {
    question = Describe(box);
    Press(box, QStringLiteral("&Yes"));
  });
  form->FindBtn->click();
  ASSERT_TRUE(WaitForStatus(QStringLiteral("Controllers found: 2")));
  EXPECT_EQ(question.Title, QStringLiteral("Confirm"));
  EXPECT_EQ(question.Text, QStringLiteral("Search the local network for ZQ-DC810 display controllers?"));
  EXPECT_EQ(statusWhenRowsChanged.front(), QStringLiteral("Searching…"));
  SelectRow(0);
  QMenu* menu = ContextMenuAt(BlankCellCentre(0));
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->actions()[0]->text().startsWith(QStringLiteral("&Copy\t")));
  EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("Copy &All"));
  menu->close();
}

// The selected controller stays selected through FIND when it answers again,
// so EDIT right after the search edits it.
TEST_F(MainWindow, TheSelectedControllerIsStillSelectedAfterFind) {
  Simulator sim({"--count", "20"});
  Create();
  Find();
  ASSERT_TRUE(WaitForStatus(QStringLiteral("検索結果 20 件")));
  ClickCaption(IpColumn);
  ClickCaption(IpColumn); // reversed: row 17 shows the third controller
  SelectRow(17);
  const QString mac = Cell(17, MacColumn);
  form->StatusBar1->clearMessage();
  Find();
  ASSERT_TRUE(WaitForStatus(QStringLiteral("検索結果 20 件")));
  // Still in sight, though the list filled from its top.
  const int row = form->ListView1->selectionModel()->selectedRows().value(0).row();
  EXPECT_TRUE(form->ListView1->viewport()->rect().contains(form->ListView1->visualRect(At(row, MacColumn)).center()));
  script.Then([this] { return QApplication::activeModalWidget() == dialog; }, [this] { dialog->CancelBtn->click(); });
  form->EditBtn->click();
  EXPECT_TRUE(script.Finished());
  EXPECT_EQ(QString::fromStdU16String(MakeDeviceRow(0, dialog->ParamData)[MacColumn]), mac);
}

// The dialog opened again before a change's reply window ended: the search
// that settles the change waits until it closes, so that no search empties
// the list under it, and then tells.
TEST_F(MainWindow, AChangeIsSettledOnceTheDialogOverTheListCloses) {
  Simulator sim({"--count", "2", "--silent-mac", "02-5A-51-00-00-01"}, test::RequestLog::On);
  Create();
  Find();
  ASSERT_TRUE(WaitForStatus(QStringLiteral("検索結果 2 件")));
  SelectRow(0);
  EditAndConfirm([this] { dialog->IpAddrEdit->setText(QStringLiteral("192.168.0.50")); });
  SelectRow(1);
  int searchesWhileOpen = -1;
  script.Then([this] { return QApplication::activeModalWidget() == dialog; },
              [&] {
                test::RunLoopFor(700); // past the change's reply window
                searchesWhileOpen = static_cast<int>(sim.Log().count("search request"));
                EXPECT_EQ(Status(), QStringLiteral("検索結果 2 件（02-5A-51-00-00-01 から設定の応答がありません）"));
                EXPECT_EQ(Rows(), 2);
                dialog->CancelBtn->click();
              });
  form->EditBtn->click();
  EXPECT_EQ(searchesWhileOpen, 1);
  EXPECT_TRUE(WaitForStatus(
      QStringLiteral("検索結果 2 件（02-5A-51-00-00-01 から設定の応答がなく、再検索でも設定は変わっていません）")));
}

#ifdef __linux__
// --help and --version answer on standard output without a display.
TEST(ProgramStart, HelpAndVersionNeedNoDisplay) {
  for (const char* option : {"--help", "--version"}) {
    SCOPED_TRACE(option);
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
      environment.remove(QString::fromLatin1(name));
    }
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(TESSARO_WINDOW_PATH), {QString::fromLatin1(option)});
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitCode(), 0);
    const QString out = QString::fromLocal8Bit(program.readAllStandardOutput());
    EXPECT_TRUE(out.startsWith(option == std::string("--help") ? QStringLiteral("Usage: Tessaro2 ")
                                                               : QStringLiteral("Tessaro2 ")))
        << out.toStdString();
    EXPECT_EQ(program.readAllStandardError(), QByteArray());
  }
}

// With no file descriptor left, starting says why in the error box, as a
// port in use does, and nothing aborts.
TEST(ProgramStart, NoFileDescriptorLeftIsShownAndNothingAborts) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers look at memory through a pipe of their own, which the limit refuses too";
#endif
  ModalScript script;
  std::optional<BoxSeen> box;
  script.OnMessageBox([&box](QMessageBox& shown) {
    box = Describe(shown);
    shown.buttons().front()->click();
  });
  const std::unique_ptr<TMainForm> form = CreateMainForm();
  ASSERT_NE(form, nullptr);
  // The limit at the lowest free descriptor: none below it is left.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  const int lowestFree = dup(0);
  ASSERT_GE(lowestFree, 0);
  close(lowestFree);
  const rlimit tight{static_cast<rlim_t>(lowestFree), saved.rlim_max};
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
  RunHandler([&form] { form->FormCreate(); });
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
  ASSERT_TRUE(box);
  EXPECT_EQ(box->Text, QStringLiteral("Socket エラー # 10024\r\n開いているファイルが多すぎます。."));
}
#endif
