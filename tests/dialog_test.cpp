// The parameter dialog with real widgets and real modal boxes.

#include "clash_warning.h"
#include "edit_dialog.h"
#include "field_warning.h"
#include "language.h"
#include "main_form.h"
#include "message_boxes.h"
#include "modal_script.h"
#include "network_settings.h"
#include "program.h"
#include "visual_style.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <optional>

using namespace tessaro;
using namespace tessaro::ui;
using tessaro::test::Describe;
using tessaro::test::ModalScript;
using tessaro::test::Press;

namespace {

DiscoveryPacket Record(std::uint8_t dhcp) {
  DiscoveryPacket p;
  for (std::size_t i = 0; i < p.size(); ++i) {
    p[i] = static_cast<std::uint8_t>(0x90 + i); // every byte distinct, to see what moved
  }
  const std::uint8_t mac[] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
  std::copy(std::begin(mac), std::end(mac), p.begin() + MacOffset);
  StoreIpv4(p, IpOffset, 0xC0A8000A);
  StoreIpv4(p, MaskOffset, 0xFFFFFF00);
  StoreIpv4(p, GatewayOffset, 0xC0A80001);
  StoreIpv4(p, PJLinkOffset, 0xC0A80064);
  p[DhcpOffset] = dhcp;
  return p;
}

struct Dialog : ::testing::Test {
  QWidget mainWindow;
  TEditDlgForm dialog{&mainWindow};
  ModalScript script;

  void SetUp() override {
    mainWindow.setGeometry(100, 100, 789, 202);
    mainWindow.show();
  }

  // Waits until the dialog is on screen, then runs the action on it.
  void WhenOpen(std::function<void()> action) {
    script.Then([this] { return dialog.isVisible() && QApplication::activeModalWidget() == &dialog; },
                std::move(action));
  }

  // The field holds the text, whatever typing and pasting would let in
  // (tested apart): for the check of what Update reads.
  void Type(QLineEdit* edit, const QString& text) { edit->setText(text); }
};

std::vector<std::size_t> ChangedBytes(const DiscoveryPacket& a, const DiscoveryPacket& b) {
  std::vector<std::size_t> changed;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) {
      changed.push_back(i);
    }
  }
  return changed;
}

} // namespace

TEST_F(Dialog, LayoutFollowsTheDesign) {
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("ネットワークパラメータの設定"));
  EXPECT_EQ(dialog.size(), QSize(274, 292));
  EXPECT_EQ(dialog.font().pixelSize(), 11);
  EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_EQ(dialog.MacAddrEdit->geometry(), QRect(112, 17, 137, 21));
  // Its place and height; wider where its text needs it.
  const QRect staticRadio = dialog.StaticIpRadio->geometry();
  EXPECT_EQ(staticRadio.topLeft(), QPoint(35, 73));
  EXPECT_EQ(staticRadio.height(), 17);
  EXPECT_GE(staticRadio.width(), 150);
  EXPECT_EQ(dialog.GroupBox1->geometry(), QRect(12, 80, 252, 106));
  EXPECT_EQ(dialog.GatewayEdit->geometry(), QRect(100, 75, 137, 21));
  EXPECT_EQ(dialog.PJLinkEdit->parentWidget(), dialog.GroupBox2);
  EXPECT_EQ(dialog.GroupBox2->title(), QStringLiteral("PJLink"));
  EXPECT_TRUE(dialog.GroupBox1->title().isEmpty());
  EXPECT_EQ(dialog.UpdateBtn->geometry(), QRect(84, 257, 75, 25));
  EXPECT_EQ(dialog.Label5->text(), QStringLiteral("IP Address(VP):"));
  // Fifteen characters at most, typed or pasted; a longer paste is refused
  // whole, never cut into another address (192.168.100.2551 into .255).
  for (QLineEdit* edit : {dialog.IpAddrEdit, dialog.SubnetEdit, dialog.GatewayEdit, dialog.PJLinkEdit}) {
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("1234567890123456"));
    EXPECT_EQ(edit->text(), QStringLiteral("123456789012345"));
    edit->clear();
    edit->insert(QStringLiteral("192.168.100.2551"));
    EXPECT_EQ(edit->text(), QString());
  }
  EXPECT_TRUE(dialog.MacAddrEdit->isReadOnly());
  EXPECT_FALSE(dialog.MacAddrEdit->focusPolicy() & Qt::TabFocus);

  // Tab order, with only the checked radio reached.
  dialog.ParamData = Record(0);
  WhenOpen([&] {
    const std::vector<QWidget*> expected = {dialog.IpAddrEdit,    dialog.SubnetEdit, dialog.GatewayEdit,
                                            dialog.StaticIpRadio, dialog.UpdateBtn,  dialog.CancelBtn,
                                            dialog.PJLinkEdit,    dialog.IpAddrEdit};
    QWidget* w = dialog.IpAddrEdit;
    for (QWidget* next : expected) {
      EXPECT_EQ(w, next);
      do {
        w = w->nextInFocusChain();
      } while (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisible());
    }
    EXPECT_FALSE(dialog.AutoIpRadio->focusPolicy() & Qt::TabFocus);
    dialog.CancelBtn->click();
  });
  EXPECT_EQ(dialog.DoExecute(), ModalCancel);
}

TEST_F(Dialog, SetupFormShowsAStaticRecord) {
  dialog.IpAddrEdit->setText("design time");
  dialog.ParamData = Record(0);
  dialog.SetupForm();
  EXPECT_EQ(dialog.MacAddrEdit->text(), QStringLiteral("00-1A-2B-3C-4D-5E"));
  EXPECT_TRUE(dialog.StaticIpRadio->isChecked());
  EXPECT_FALSE(dialog.AutoIpRadio->isChecked());
  EXPECT_EQ(dialog.IpAddrEdit->text(), QStringLiteral("192.168.0.10"));
  EXPECT_EQ(dialog.SubnetEdit->text(), QStringLiteral("255.255.255.0"));
  EXPECT_EQ(dialog.GatewayEdit->text(), QStringLiteral("192.168.0.1"));
  EXPECT_EQ(dialog.PJLinkEdit->text(), QStringLiteral("192.168.0.100"));
  EXPECT_TRUE(dialog.IpAddrEdit->isVisibleTo(&dialog));
}

TEST_F(Dialog, SetupFormShowsADhcpRecordWithTheStaticEditsHiddenButFilled) {
  dialog.ParamData = Record(0x80); // any non-zero byte means DHCP
  dialog.SetupForm();
  EXPECT_TRUE(dialog.AutoIpRadio->isChecked());
  EXPECT_FALSE(dialog.StaticIpRadio->isChecked());
  for (QLineEdit* edit : {dialog.IpAddrEdit, dialog.SubnetEdit, dialog.GatewayEdit}) {
    EXPECT_FALSE(edit->isVisibleTo(&dialog));
  }
  EXPECT_TRUE(dialog.PJLinkEdit->isVisibleTo(&dialog));
  EXPECT_TRUE(dialog.Label2->isVisibleTo(&dialog));

  dialog.StaticIpRadio->click();
  EXPECT_TRUE(dialog.IpAddrEdit->isVisibleTo(&dialog));
  EXPECT_EQ(dialog.IpAddrEdit->text(), QStringLiteral("192.168.0.10"));
  EXPECT_EQ(dialog.GatewayEdit->text(), QStringLiteral("192.168.0.1"));
}

TEST_F(Dialog, StaticUpdateWritesTheAddressFieldsMostSignificantByteFirst) {
  const DiscoveryPacket before = Record(0);
  dialog.ParamData = before;
  tessaro::test::BoxSeen seen;
  WhenOpen([&] {
    Type(dialog.IpAddrEdit, "10.1.2.3");
    Type(dialog.SubnetEdit, "255.0.0.0");
    Type(dialog.GatewayEdit, "10.0.0.1");
    Type(dialog.PJLinkEdit, "0x0A.1.2.99");
    dialog.UpdateBtn->click();
  });
  script.OnMessageBox([&](QMessageBox& box) {
    seen = Describe(box);
    Press(box, QStringLiteral("はい(&Y)"));
  });
  EXPECT_EQ(dialog.DoExecute(), ModalOk);
  EXPECT_EQ(seen.Title, QStringLiteral("確認"));
  // The controller and every setting that changes, old → new, above the
  // question, so that a slip is seen before it is sent.
  EXPECT_EQ(seen.Text, QStringLiteral("00-1A-2B-3C-4D-5E の設定の変更:\n"
                                      "IPアドレス: 192.168.0.10 → 10.1.2.3\n"
                                      "サブネットマスク: 255.255.255.0 → 255.0.0.0\n"
                                      "ゲートウェイ: 192.168.0.1 → 10.0.0.1\n"
                                      "PJLink IPアドレス: 192.168.0.100 → 10.1.2.99\n\n"
                                      "更新しますか？"));
  // The question mark is drawn by the program: a box with a standard icon
  // type makes Qt play a system sound on Windows.
  EXPECT_EQ(seen.Icon, QMessageBox::NoIcon);
  EXPECT_TRUE(seen.HasPicture);
  EXPECT_EQ(seen.Buttons.size(), 2);
  EXPECT_EQ(seen.DefaultButton, QStringLiteral("はい(&Y)"));
  EXPECT_EQ(seen.FocusedButton, QStringLiteral("はい(&Y)"));

  const DiscoveryPacket& after = dialog.ParamData;
  const std::vector<std::uint8_t> ip(after.begin() + IpOffset, after.begin() + DhcpOffset + 1);
  EXPECT_EQ(ip, (std::vector<std::uint8_t>{10, 1, 2, 3, 255, 0, 0, 0, 10, 0, 0, 1, 0}));
  const std::vector<std::uint8_t> pjlink(after.begin() + PJLinkOffset, after.begin() + PJLinkOffset + 4);
  EXPECT_EQ(pjlink, (std::vector<std::uint8_t>{10, 1, 2, 99}));
  for (std::size_t i : ChangedBytes(before, after)) {
    EXPECT_TRUE((i >= IpOffset && i <= DhcpOffset) || (i >= PJLinkOffset && i < PJLinkOffset + 4)) << i;
  }
}

TEST_F(Dialog, DhcpUpdateChecksAndWritesOnlyThePJLinkAddress) {
  const DiscoveryPacket before = Record(0);
  dialog.ParamData = before;
  WhenOpen([&] {
    dialog.AutoIpRadio->click();
    Type(dialog.IpAddrEdit, "not an address"); // hidden: neither checked nor written
    Type(dialog.PJLinkEdit, "1.2.3.4");
    dialog.UpdateBtn->click();
  });
  script.OnMessageBox([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Y); });
  EXPECT_EQ(dialog.DoExecute(), ModalOk);
  EXPECT_EQ(ChangedBytes(before, dialog.ParamData), (std::vector<std::size_t>{50, 52, 53, 54, 55}));
  EXPECT_EQ(dialog.ParamData[DhcpOffset], 1);
  EXPECT_EQ(dialog.ParamData[PJLinkOffset], 1);
  EXPECT_EQ(dialog.ParamData[PJLinkOffset + 3], 4);
}

// Update with nothing changed sends nothing and says so, the dialog staying
// open: the settings as shown, and a DHCP record whose hidden static fields
// were typed into.
TEST_F(Dialog, AnUpdateThatChangesNothingSaysSoAndStaysOpen) {
  struct Case {
    const char* what;
    std::uint8_t dhcp;
    const char* hiddenIp; // typed into the IP field; nothing: left as shown
  };
  for (const Case& c : {Case{"static, as shown", 0, nullptr}, Case{"DHCP, a hidden address typed", 1, "10.9.9.9"}}) {
    SCOPED_TRACE(c.what);
    const DiscoveryPacket before = Record(c.dhcp);
    dialog.ParamData = before;
    tessaro::test::BoxSeen seen;
    bool stillOpen = false;
    WhenOpen([&] {
      if (c.hiddenIp != nullptr) {
        Type(dialog.IpAddrEdit, c.hiddenIp);
      }
      dialog.UpdateBtn->click();
    });
    script.OnMessageBox([&](QMessageBox& box) {
      seen = Describe(box);
      box.escapeButton()->click();
    });
    WhenOpen([&] {
      stillOpen = true;
      dialog.CancelBtn->click();
    });
    EXPECT_EQ(dialog.DoExecute(), ModalCancel);
    EXPECT_EQ(seen.Text, QStringLiteral("設定は変更されていません。"));
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(dialog.ParamData, before);
  }
}

// Every way of writing an address nobody meant or a setting that strands the
// controller is warned about at its field; the settings that stay valid are
// written as read.
TEST_F(Dialog, RefusedSettingsAreWarnedAndFocusedAndTheOthersWritten) {
  enum Field { Ip, Mask, Gateway, PJLink, Accepted };
  using Texts = std::array<const char*, 4>;
  const Texts good = {"192.168.0.20", "255.255.255.0", "192.168.0.1", "192.168.0.100"};
  const auto only = [&good](Field field, const char* text) {
    Texts texts = good;
    texts[field] = text;
    return texts;
  };
  struct Case {
    bool automatic;
    Texts texts;
    Field warned;
    std::array<std::uint32_t, 4> stored{}; // IP, mask, gateway, PJLink when accepted
    bool heldAgainstSite = false;          // the other controllers found are given to the dialog
    const char* clash = nullptr;           // the warning that names another controller, not the field's
  };
  // The edited controller (192.168.0.10) and two others of the same search.
  ControllerStore site;
  for (const auto& [macLast, ip, pjlink] : std::vector<std::array<std::uint32_t, 3>>{
           {0x5E, 0xC0A8000A, 0xC0A80064}, {0x01, 0xC0A8001E, 0xC0A80064}, {0x02, 0xC0A8001F, 0xC0A80028}}) {
    std::array<std::uint8_t, MacSize> mac{};
    std::copy_n(Record(0).begin() + MacOffset, MacSize, mac.begin());
    mac[5] = static_cast<std::uint8_t>(macLast);
    site.Add(ReportedRecord(mac, {false, ip, 0xFFFFFF00, 0xC0A80001, pjlink}));
  }
  // The rule itself is the protocol's table; here, the dialog's part: each
  // field's warning and focus, nothing written, and what is written as typed.
  const std::vector<Case> cases = {
      {false, only(Ip, "192.168.000.010"), Ip},
      {false, only(Ip, "127.0.0.1"), Ip},
      {false, {"127.0.0.1", "255.0.255.0", "1.1.1.1", ""}, Ip},
      {false, only(Mask, "255.0.255.0"), Mask},
      {false, only(Gateway, "10.0.0.1"), Gateway},
      {false, only(PJLink, "0x7f.0.0.1"), PJLink},
      {true, {"bad", "bad", "bad", "-1"}, PJLink},
      {false, good, Accepted, {0xC0A80014, 0xFFFFFF00, 0xC0A80001, 0xC0A80064}},
      {false,
       {"$C0.168.0.20", "255.255.255.0.", " 192.168.0.1", "+10.0.0.9"},
       Accepted,
       {0xC0A80014, 0xFFFFFF00, 0xC0A80001, 0x0A000009}},
      // Against the other controllers found: another's IP, gateway or
      // projector as the IP, another's IP as the projector, each named; a
      // shared gateway and projector, and its own address, kept.
      {false,
       only(Ip, "192.168.0.30"),
       Ip,
       {},
       true,
       "IPアドレス 192.168.0.30 は 00-1A-2B-3C-4D-01 の IPアドレスです。"},
      {false,
       only(Ip, "192.168.0.1"),
       Ip,
       {},
       true,
       "IPアドレス 192.168.0.1 は 00-1A-2B-3C-4D-01 のゲートウェイです。"},
      {false,
       only(Ip, "0xC0.168.0.40"),
       Ip,
       {},
       true,
       "IPアドレス 192.168.0.40 は 00-1A-2B-3C-4D-02 のプロジェクター（PJLink）のアドレスです。"},
      {false,
       only(PJLink, "192.168.0.31"),
       PJLink,
       {},
       true,
       "PJLink IPアドレス 192.168.0.31 は 00-1A-2B-3C-4D-02 の IPアドレスです。"},
      // The address of the PC's adapter that reaches the controller.
      {false, only(Ip, "192.168.0.5"), Ip, {}, true, "IPアドレス 192.168.0.5 はこの PC のアドレスです。"},
      // A typo stays a typo with the site given: the field's own warning.
      {false, only(Ip, "127.0.0.1"), Ip, {}, true},
      {false,
       {"192.168.0.10", "255.255.255.0", "192.168.0.1", "192.168.0.101"},
       Accepted,
       {0xC0A8000A, 0xFFFFFF00, 0xC0A80001, 0xC0A80065},
       true},
  };
  const std::array<QLineEdit * TEditDlgForm::*, 4> edits = {&TEditDlgForm::IpAddrEdit, &TEditDlgForm::SubnetEdit,
                                                            &TEditDlgForm::GatewayEdit, &TEditDlgForm::PJLinkEdit};
  const std::array<const char*, 4> warnings = {
      "IPアドレスを正しく設定して下さい。", "サブネットマスクを正しく設定して下さい。",
      "ゲートウェイアドレスを正しく設定して下さい。", "PJLinkのIPアドレスを正しく設定して下さい。"};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.texts[0]) + " | " + c.texts[1] + " | " + c.texts[2] + " | " + c.texts[3]);
    const DiscoveryPacket before = Record(0);
    dialog.ParamData = before;
    dialog.FoundControllers = c.heldAgainstSite ? &site : nullptr;
    dialog.AdapterAddresses = {0xC0A80005}; // this PC's, reaching the controller
    tessaro::test::BoxSeen seen;
    QWidget* focusAfter = nullptr;
    WhenOpen([&] {
      if (c.automatic) {
        dialog.AutoIpRadio->click();
      }
      for (std::size_t f = 0; f < edits.size(); ++f) {
        Type(dialog.*edits[f], c.texts[f]);
      }
      dialog.UpdateBtn->click();
    });
    if (c.warned == Accepted) {
      script.OnMessageBox([&](QMessageBox& box) {
        seen = Describe(box);
        QTest::keyClick(&box, Qt::Key_Y);
      });
      EXPECT_EQ(dialog.DoExecute(), ModalOk);
      EXPECT_TRUE(seen.Text.endsWith(QStringLiteral("\n\n更新しますか？"))) << seen.Text.toStdString();
      EXPECT_EQ(ReadNetworkSettings(dialog.ParamData),
                (NetworkSettings{false, c.stored[0], c.stored[1], c.stored[2], c.stored[3]}));
      continue;
    }
    script.OnMessageBox([&](QMessageBox& box) {
      seen = Describe(box);
      QTest::keyClick(&box, Qt::Key_Escape); // Esc presses OK
    });
    WhenOpen([&] {
      focusAfter = dialog.focusWidget();
      dialog.CancelBtn->click();
    });
    EXPECT_EQ(dialog.DoExecute(), ModalCancel);
    EXPECT_EQ(seen.Title, QStringLiteral("警告"));
    // The field's own text first (the reason follows: tested below).
    EXPECT_EQ(c.clash != nullptr ? seen.Text : seen.Text.section(QLatin1Char('\n'), 0, 0),
              QString::fromUtf8(c.clash != nullptr ? c.clash : warnings[c.warned]));
    EXPECT_EQ(seen.Icon, QMessageBox::NoIcon); // silent: the exclamation mark is a picture
    EXPECT_TRUE(seen.HasPicture);
    EXPECT_EQ(seen.Buttons, QStringList{"OK"});
    EXPECT_EQ(focusAfter, dialog.*edits[c.warned]);
    EXPECT_EQ(dialog.ParamData, before);
  }
}

// Below the field's warning, why, as the command line says it, in the
// window's language: a fault of the text, the rule's cause, and a value the
// technician did not touch (the controller's own gateway, outside the new
// subnet) named as the controller's.
TEST_F(Dialog, AWarningSaysWhyTheValueIsRefusedInEitherLanguage) {
  struct Case {
    std::array<const char*, 4> texts; // IP, mask, gateway, PJLink
    const char* japanese;             // the lines after the field's own
    const char* english;
  };
  const Case cases[] = {
      {{"192.168.000.010", "255.255.255.0", "192.168.0.1", "192.168.0.100"},
       "「000」は 0 で始まっています（8 進数と読まれることがあります）。",
       "\"000\" starts with a zero, which some systems read as octal."},
      {{"192.168.0.300", "255.255.255.0", "192.168.0.1", "192.168.0.100"},
       "「300」は 255 を超えています。",
       "\"300\" is above 255."},
      {{"192.168.0", "255.255.255.0", "192.168.0.1", "192.168.0.100"},
       "アドレスは、192.168.0.10 のように 0～255 の 4 つの数値をピリオドで区切ったものです。",
       "An address is four numbers of 0 to 255 separated by dots, such as 192.168.0.10."},
      {{"127.0.0.5", "255.255.255.0", "192.168.0.1", "192.168.0.100"},
       "127.0.0.5 はループバックアドレス（127.0.0.0/8）で、ほかの機器からは届きません。",
       "127.0.0.5 is a loopback address (127.0.0.0/8), which no other device can reach."},
      {{"192.168.0.10", "255.0.255.0", "192.168.0.1", "192.168.0.100"},
       "255.0.255.0 はサブネットマスクになりません。255.255.255.0 のように、1 "
       "のビットが左から途切れずに続く必要があります。",
       "255.0.255.0 is no subnet mask: its one-bits must run unbroken from the left, as in 255.255.255.0."},
      {{"10.0.0.10", "255.255.255.0", "192.168.0.1", "192.168.0.100"},
       "192.168.0.1 は IPアドレス 10.0.0.10 のサブネット 10.0.0.0/24 の外にあります。\n"
       "192.168.0.1 はコントローラーの現在の設定値です。",
       "192.168.0.1 is outside the subnet 10.0.0.0/24 of the IP address 10.0.0.10.\n"
       "192.168.0.1 is the value the controller holds now."},
      {{"192.168.0.10", "255.255.255.0", "192.168.0.1", "192.168.0.10"},
       "192.168.0.10 はこのコントローラー自身の IPアドレスです。",
       "192.168.0.10 is the controller's own IP address."},
  };
  for (const Language language : {Language::Japanese, Language::English}) {
    UseLanguage(language);
    TEditDlgForm shown(&mainWindow);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.texts[0] + std::string(" ") + c.texts[1] + " " + c.texts[3]);
      shown.ParamData = Record(0);
      QString warning;
      script.Then([&shown] { return QApplication::activeModalWidget() == &shown; },
                  [&] {
                    shown.IpAddrEdit->setText(QString::fromUtf8(c.texts[0]));
                    shown.SubnetEdit->setText(QString::fromUtf8(c.texts[1]));
                    shown.GatewayEdit->setText(QString::fromUtf8(c.texts[2]));
                    shown.PJLinkEdit->setText(QString::fromUtf8(c.texts[3]));
                    shown.UpdateBtn->click();
                  });
      const QWidget* owner = nullptr;
      script.OnMessageBox([&](QMessageBox& box) {
        warning = box.text();
        owner = box.parentWidget();
        box.escapeButton()->click();
      });
      script.Then([&shown] { return QApplication::activeModalWidget() == &shown; }, [&shown] { shown.reject(); });
      shown.DoExecute();
      EXPECT_EQ(owner, &shown) << "the box stays above the dialog it warns in";
      EXPECT_EQ(warning.section(QLatin1Char('\n'), 1),
                QString::fromUtf8(language == Language::Japanese ? c.japanese : c.english));
    }
  }
  UseLanguage(Language::Japanese);
}

TEST_F(Dialog, NoOrClosingTheConfirmationKeepsTheDialogOpenAndUnchanged) {
  const DiscoveryPacket before = Record(0);
  dialog.ParamData = before;
  bool stillOpen = false;
  WhenOpen([&] {
    Type(dialog.IpAddrEdit, "192.168.0.20");
    dialog.UpdateBtn->click();
  });
  script.OnMessageBox([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_N); });
  WhenOpen([&] { dialog.UpdateBtn->click(); });
  script.OnMessageBox([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); });
  WhenOpen([&] { dialog.UpdateBtn->click(); });
  script.OnMessageBox([](QMessageBox& box) { box.close(); });
  WhenOpen([&] {
    stillOpen = true;
    dialog.CancelBtn->click();
  });
  EXPECT_EQ(dialog.DoExecute(), ModalCancel);
  EXPECT_TRUE(stillOpen);
  EXPECT_TRUE(script.Finished());
  EXPECT_EQ(dialog.ParamData, before);
}

TEST_F(Dialog, EscDoesNothingWhileCloseBoxAndCancelGiveCancel) {
  dialog.ParamData = Record(0);
  bool openAfterEsc = false;
  WhenOpen([&] {
    QTest::keyClick(dialog.IpAddrEdit, Qt::Key_Escape);
    QTest::keyClick(dialog.IpAddrEdit, Qt::Key_Return); // no default button either
    openAfterEsc = dialog.isVisible();
    dialog.close(); // the close box
  });
  EXPECT_EQ(dialog.DoExecute(), ModalCancel);
  EXPECT_TRUE(openAfterEsc);

  WhenOpen([&] {
    dialog.CancelBtn->setFocus();
    QTest::keyClick(dialog.CancelBtn, Qt::Key_Return); // Enter presses the focused button
  });
  EXPECT_EQ(dialog.DoExecute(), ModalCancel);
}

TEST_F(Dialog, RefusedCharactersAreShownAtTheFieldAndNeverLeaveAnotherAddress) {
  dialog.ParamData = Record(0);
  const QString balloon = QStringLiteral("数字とピリオド（.）だけを入力できます。");
  // Whether the balloon came up for what `input` did.
  const auto balloonFor = [&](const std::function<void()>& input) {
    QToolTip::showText(QPoint(0, 0), QStringLiteral("-"));
    input();
    return QToolTip::isVisible() && QToolTip::text() == balloon;
  };
  QString typed;
  QString refusedKeys;
  // A paste is taken whole or refused whole: a letter O for a zero must not
  // leave 192.168.1.30 behind.
  struct Paste {
    const char* text;
    const char* held; // what the field holds after it ("" kept the text before)
    bool refused;
  };
  const Paste pastes[] = {
      {"192.168.1O.30", "", true},
      {"fe80::1", "", true},
      {"192.168.0 .30", "", true},
      {"1\uFF11.2.3.4x", "", true},
      {"192.168.0.30", "192.168.0.30", false},
      // A spreadsheet's cell, typed spaces, a Japanese input method's digits.
      {"192.168.0.151\r\n", "192.168.0.151", false},
      {"  192.168.0.152\t ", "192.168.0.152", false},
      {"\uFF11\uFF19\uFF12\uFF0E\uFF11\uFF16\uFF18\uFF0E\uFF10\uFF0E\uFF12\uFF10", "192.168.0.20", false},
  };
  std::vector<std::pair<QString, bool>> pasted;
  WhenOpen([&] {
    dialog.IpAddrEdit->clear();
    dialog.IpAddrEdit->setFocus();
    for (QChar c : QStringLiteral("1a0:.-0+ .\u00E9x5\uFF11")) {
      // Typed as the keyboard does, character by character, non-ASCII included.
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
      if (balloonFor([&] { QApplication::sendEvent(dialog.IpAddrEdit, &press); })) {
        refusedKeys += c;
      }
    }
    typed = dialog.IpAddrEdit->text();
    QTest::keyClick(dialog.IpAddrEdit, Qt::Key_Backspace);
    typed += "|" + dialog.IpAddrEdit->text();
    for (const Paste& p : pastes) {
      dialog.IpAddrEdit->setText(QStringLiteral("10.0.0.1"));
      dialog.IpAddrEdit->selectAll();
      QApplication::clipboard()->setText(QString::fromUtf8(p.text));
      const bool shown = balloonFor([&] { dialog.IpAddrEdit->paste(); });
      pasted.emplace_back(dialog.IpAddrEdit->text(), shown);
    }
    dialog.CancelBtn->click();
  });
  dialog.DoExecute();
  EXPECT_EQ(typed, QStringLiteral("10.0.51|10.0.5"));
  EXPECT_EQ(refusedKeys, QStringLiteral("a:-+ \u00E9x"));
  ASSERT_EQ(pasted.size(), std::size(pastes));
  for (std::size_t i = 0; i < pasted.size(); ++i) {
    SCOPED_TRACE(pastes[i].text);
    EXPECT_EQ(pasted[i].first, pastes[i].refused ? QStringLiteral("10.0.0.1") : QString::fromUtf8(pastes[i].held));
    EXPECT_EQ(pasted[i].second, pastes[i].refused);
  }
}

TEST_F(Dialog, EditingKeysEditAndInputMethodTextIsFilteredLikeTypedText) {
  // A key as the keyboard sends it: Qt gives Delete the text U+007F.
  const auto key = [](QLineEdit* edit, Qt::Key code, const QString& text, Qt::KeyboardModifiers modifiers = {}) {
    QKeyEvent press(QEvent::KeyPress, code, modifiers, text);
    QApplication::sendEvent(edit, &press);
    QKeyEvent release(QEvent::KeyRelease, code, modifiers, text);
    QApplication::sendEvent(edit, &release);
  };
  const auto commit = [](QLineEdit* edit, const QString& text) {
    QInputMethodEvent composing(text, {}); // shown while composed, not yet typed
    QApplication::sendEvent(edit, &composing);
    QInputMethodEvent committed;
    committed.setCommitString(text);
    QApplication::sendEvent(edit, &committed);
  };
  struct Case {
    const char* what;
    int cursor; // in "10.0.0.1"
    std::function<void(QLineEdit*)> input;
    const char* expected;
  };
  const Case cases[] = {
      {"Delete", 0, [&](QLineEdit* e) { key(e, Qt::Key_Delete, QStringLiteral("\x7f")); }, "0.0.0.1"},
      {"Delete as QTest sends it", 2, [](QLineEdit* e) { QTest::keyClick(e, Qt::Key_Delete); }, "100.0.1"},
      {"Backspace", 8, [&](QLineEdit* e) { key(e, Qt::Key_Backspace, QStringLiteral("\b")); }, "10.0.0."},
      {"Left, then a digit", 8,
       [&](QLineEdit* e) {
         key(e, Qt::Key_Left, {});
         key(e, Qt::Key_5, QStringLiteral("5"));
       },
       "10.0.0.51"},
      {"Home, Shift+End, Delete", 4,
       [&](QLineEdit* e) {
         key(e, Qt::Key_Home, {});
         key(e, Qt::Key_End, {}, Qt::ShiftModifier);
         key(e, Qt::Key_Delete, QStringLiteral("\x7f"));
       },
       ""},
      {"Ctrl+A, then a digit", 0,
       [&](QLineEdit* e) {
         key(e, Qt::Key_A, QStringLiteral("\x01"), Qt::ControlModifier);
         key(e, Qt::Key_7, QStringLiteral("7"));
       },
       "7"},
      {"a letter key", 8, [&](QLineEdit* e) { key(e, Qt::Key_X, QStringLiteral("x")); }, "10.0.0.1"},
      {"a full-width digit from the keyboard", 8,
       [&](QLineEdit* e) { key(e, Qt::Key_unknown, QStringLiteral("\uFF11")); }, "10.0.0.11"},
      {"full-width digits from an input method", 8, [&](QLineEdit* e) { commit(e, QStringLiteral("\uFF11\uFF12")); },
       "10.0.0.112"},
      {"an input method's mixed text is refused whole", 8,
       [&](QLineEdit* e) { commit(e, QStringLiteral("\uFF112.\u00E93a")); }, "10.0.0.1"},
      {"an input method's digits and dots", 8, [&](QLineEdit* e) { commit(e, QStringLiteral("2.3")); }, "10.0.0.12.3"},
      {"an input method's letters", 3, [&](QLineEdit* e) { commit(e, QStringLiteral("abc")); }, "10.0.0.1"},
  };
  dialog.ParamData = Record(0);
  WhenOpen([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      dialog.IpAddrEdit->setText(QStringLiteral("10.0.0.1"));
      dialog.IpAddrEdit->setFocus();
      dialog.IpAddrEdit->setCursorPosition(c.cursor);
      c.input(dialog.IpAddrEdit);
      EXPECT_EQ(dialog.IpAddrEdit->text(), QString::fromUtf8(c.expected));
    }
    dialog.CancelBtn->click();
  });
  EXPECT_EQ(dialog.DoExecute(), ModalCancel);
}

namespace {

// A script whose first step never becomes ready, while a box and then the
// dialog open: both must close, and the test must fail with a message.
void RunScriptStuckBeforeAnyWindow(TEditDlgForm& dialog, bool& confirmed, int& dialogResult) {
  ModalScript script(std::chrono::milliseconds(200));
  script.Then([] { return false; }, [] {}, "a window that never opens");
  confirmed = Confirm(QStringLiteral("更新しますか？"));
  dialogResult = dialog.DoExecute();
}

} // namespace

TEST_F(Dialog, ModalScriptPastItsDeadlineFailsAndClosesTheWindows) {
  dialog.ParamData = Record(0);
  bool confirmed = true;
  int dialogResult = 0;
  EXPECT_NONFATAL_FAILURE(RunScriptStuckBeforeAnyWindow(dialog, confirmed, dialogResult),
                          "step 1 (a window that never opens) was not ready within 200 ms");
  EXPECT_FALSE(confirmed);
  EXPECT_EQ(dialogResult, ModalCancel);
  EXPECT_FALSE(dialog.isVisible());
}

TEST_F(Dialog, ReopensWhereItWasWithTheFocusItHad) {
  dialog.ParamData = Record(0);
  QPoint firstPosition;
  QWidget* firstFocus = nullptr;
  WhenOpen([&] {
    firstFocus = dialog.focusWidget();
    const QPoint centre = mainWindow.frameGeometry().center();
    EXPECT_LE((dialog.frameGeometry().center() - centre).manhattanLength(), 4);
    dialog.move(dialog.pos() + QPoint(40, 30));
    firstPosition = dialog.pos();
    dialog.GatewayEdit->setFocus();
    dialog.CancelBtn->click();
  });
  dialog.DoExecute();
  EXPECT_EQ(firstFocus, dialog.IpAddrEdit);

  QPoint secondPosition;
  QWidget* secondFocus = nullptr;
  WhenOpen([&] {
    secondPosition = dialog.pos();
    secondFocus = dialog.focusWidget();
    dialog.CancelBtn->click();
  });
  dialog.DoExecute();
  EXPECT_EQ(secondPosition, firstPosition);
  EXPECT_EQ(secondFocus, dialog.GatewayEdit);

  // The gateway edit is hidden for a DHCP record: the checked radio gets it.
  dialog.ParamData = Record(1);
  QWidget* thirdFocus = nullptr;
  WhenOpen([&] {
    thirdFocus = dialog.focusWidget();
    dialog.CancelBtn->click();
  });
  dialog.DoExecute();
  EXPECT_EQ(thirdFocus, dialog.AutoIpRadio);
}

// The language: Japanese on a Japanese system or one that sets none, English
// on any other; --language chooses.
TEST(Language, ChosenBySystemAndByOption) {
  const struct {
    QStringList uiLanguages;
    Language expected;
  } systems[] = {
      {{"ja-JP", "ja-Jpan-JP", "ja"}, Language::Japanese},
      {{"ja"}, Language::Japanese},
      {{"C"}, Language::Japanese},
      {{}, Language::Japanese},
      {{"en-US", "en-Latn-US", "en"}, Language::English},
      {{"de-DE"}, Language::English},
      {{"en-GB", "ja-JP"}, Language::English},
  };
  for (const auto& system : systems) {
    EXPECT_EQ(LanguageFor(system.uiLanguages), system.expected) << system.uiLanguages.join(',').toStdString();
  }
  const struct {
    QStringList arguments;
    std::optional<Language> expected;
  } options[] = {
      {{"--language", "en"}, Language::English},
      {{"--language=ja"}, Language::Japanese},
      {{"--other", "--language", "ja"}, Language::Japanese},
      {{"--language", "fr"}, std::nullopt},
      {{"--language"}, std::nullopt},
      {{"--language=EN"}, Language::English},
  };
  for (const auto& option : options) {
    EXPECT_EQ(ChosenLanguage(option.arguments), option.expected) << option.arguments.join(' ').toStdString();
  }
}

// A widget's text, how wide it is drawn, and the room the widget's style
// gives it (no text: none of the three).
struct TextRoom {
  QString Text;
  int Width = 0;
  int Room = 0;
};

TextRoom TextAndRoom(const QWidget& widget) {
  if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
    return {label->text(), label->fontMetrics().size(0, label->text()).width(), label->contentsRect().width()};
  }
  const auto* button = qobject_cast<const QAbstractButton*>(&widget);
  if (button == nullptr || button->text().isEmpty()) {
    return {};
  }
  QStyleOptionButton option;
  option.initFrom(button);
  option.text = button->text();
  const QStyle::SubElement contents = qobject_cast<const QRadioButton*>(button) ? QStyle::SE_RadioButtonContents
                                      : qobject_cast<const QCheckBox*>(button)  ? QStyle::SE_CheckBoxContents
                                                                                : QStyle::SE_PushButtonContents;
  return {button->text(), button->fontMetrics().size(Qt::TextShowMnemonic, button->text()).width(),
          button->style()->subElementRect(contents, &option, button).width()};
}

// Every label and button of the window and the dialog shows its whole text
// in either language and either look, with the program's font (Tahoma at
// 100 % on Windows draws some texts wider than their pixel boxes).
TEST(Language, EveryTextFitsItsWidget) {
  for (const bool styled : {true, false}) {
    for (const Language language : {Language::Japanese, Language::English}) {
      SCOPED_TRACE(std::string(styled ? "the dark style, " : "the system's look, ") +
                   (language == Language::Japanese ? "Japanese" : "English"));
      LoadVisualStyle(styled ? ProgramStyleName : QStringLiteral("No Such Style"));
      UseLanguage(language);
      TMainForm form;
      form.EditDlgForm->ensurePolished();
      form.ensurePolished();
      // Dialogs laid out by a layout are laid out as they are shown.
      for (QDialog* dialog : form.findChildren<QDialog*>()) {
        if (dialog->layout() != nullptr) {
          dialog->ensurePolished();
          dialog->layout()->activate();
        }
      }
      // The dialog's widgets among them: the window owns the dialog.
      for (const QWidget* widget : form.findChildren<QWidget*>()) {
        const TextRoom seen = TextAndRoom(*widget);
        EXPECT_GE(seen.Room, seen.Width) << seen.Text.toStdString();
      }
    }
  }
  LoadVisualStyle(QStringLiteral("No Such Style"));
  UseLanguage(Language::Japanese);
}

// Every text of the dialog and its boxes, read from the running widgets in
// each language: the Japanese exactly as the design has it, the English
// there and free of Japanese. Qt's own menu follows the language.
TEST_F(Dialog, EveryTextInEitherLanguage) {
  const std::map<std::string, QString> japanese = {
      {"title", "ネットワークパラメータの設定"},
      {"automatic", "IPアドレスを自動的に取得する"},
      {"static", "次のIPアドレスを使用する"},
      {"warning caption", "警告"},
      {"ip warning",
       "IPアドレスを正しく設定して下さい。\n0.0.0.0 は 0.0.0.0/8 の範囲にあり、機器のアドレスになりません。"},
      {"mask warning", "サブネットマスクを正しく設定して下さい。"},
      {"gateway warning", "ゲートウェイアドレスを正しく設定して下さい。"},
      {"pjlink warning", "PJLinkのIPアドレスを正しく設定して下さい。"},
      {"ip is ip", "IPアドレス 192.168.0.14 は 02-5A-51-00-00-05 の IPアドレスです。"},
      {"ip is gateway", "IPアドレス 192.168.0.14 は 02-5A-51-00-00-05 のゲートウェイです。"},
      {"ip is projector", "IPアドレス 192.168.0.14 は 02-5A-51-00-00-05 のプロジェクター（PJLink）のアドレスです。"},
      {"pjlink is ip", "PJLink IPアドレス 192.168.0.14 は 02-5A-51-00-00-05 の IPアドレスです。"},
      {"this pc", "IPアドレス 192.168.0.14 はこの PC のアドレスです。"},
      {"question caption", "確認"},
      {"yes", "はい(&Y)"},
      {"no", "いいえ(&N)"},
      {"answered", "IPアドレス 192.168.0.77 には、ほかの機器（02-5A-51-00-00-77）が応答しています。\n"
                   "このアドレスを使いますか？"},
      {"unchecked", "00-1A-2B-3C-4D-5E の設定の変更:\nIPアドレス: 192.168.0.10 → 192.168.0.78\n\n"
                    "IPアドレス 192.168.0.78 "
                    "はこのコントローラーにつながるアダプターのサブネットにないため、ほかの機器が使っていないか"
                    "確かめられません。\n更新しますか？"},
      {"unchanged", "設定は変更されていません。"},
      {"update", "00-1A-2B-3C-4D-5E の設定の変更:\nIPアドレス: 192.168.0.10 → 自動取得（DHCP）\n\n更新しますか？"},
      {"balloon", "数字とピリオド（.）だけを入力できます。"},
      {"undo", "元に戻す(&U)"},
  };
  const auto hasJapanese = [](const QString& text) {
    return std::ranges::any_of(text, [](QChar c) { return c.unicode() >= 0x3000; });
  };
  for (const Language language : {Language::Japanese, Language::English}) {
    SCOPED_TRACE(language == Language::Japanese ? "Japanese" : "English");
    UseLanguage(language);
    TEditDlgForm shown(&mainWindow);
    shown.ParamData = Record(0);
    shown.ProbeAddress = [](std::uint32_t address) {
      NewAddressVerdict verdict;
      verdict.Result =
          address == 0xC0A8004D ? NewAddressVerdict::Verdict::HeldByHost : NewAddressVerdict::Verdict::NotAsked;
      verdict.By = {0x02, 0x5A, 0x51, 0x00, 0x00, 0x77};
      return verdict;
    };
    std::map<std::string, QString> seen;
    const Clash byController{SettingsField::Ip, {0x02, 0x5A, 0x51, 0x00, 0x00, 0x05}, false};
    const auto clash = [&](SettingsField field, SettingsField heldAs) {
      Clash held = byController;
      held.HeldAs = heldAs;
      return ClashWarning(field, 0xC0A8000E, held);
    };
    seen["ip is ip"] = clash(SettingsField::Ip, SettingsField::Ip);
    seen["ip is gateway"] = clash(SettingsField::Ip, SettingsField::Gateway);
    seen["ip is projector"] = clash(SettingsField::Ip, SettingsField::PJLink);
    seen["pjlink is ip"] = clash(SettingsField::PJLink, SettingsField::Ip);
    seen["this pc"] = ClashWarning(SettingsField::Ip, 0xC0A8000E, Clash{SettingsField::Ip, {}, true});
    seen["mask warning"] = FieldWarning(SettingsField::Mask);
    seen["gateway warning"] = FieldWarning(SettingsField::Gateway);
    seen["pjlink warning"] = FieldWarning(SettingsField::PJLink);

    // A box's caption and text under the given names, answered by Esc's
    // button (No, or the warning's OK).
    const auto readBox = [&](const char* caption, const char* text) {
      script.OnMessageBox([&seen, caption, text](QMessageBox& box) {
        seen[caption] = box.windowTitle();
        seen[text] = box.text();
        if (box.buttons().size() == 2) {
          seen["yes"] = box.buttons()[0]->text();
          seen["no"] = box.buttons()[1]->text();
        }
        box.escapeButton()->click();
      });
    };
    const auto update = [&shown](const char* ip) {
      shown.IpAddrEdit->setText(QString::fromLatin1(ip));
      shown.UpdateBtn->click();
    };
    const auto dialogOnTop = [&shown] { return QApplication::activeModalWidget() == &shown; };
    script.Then(dialogOnTop, [&] {
      seen["title"] = shown.windowTitle();
      seen["automatic"] = shown.AutoIpRadio->text();
      seen["static"] = shown.StaticIpRadio->text();
      update("");
    });
    readBox("warning caption", "ip warning");
    script.Then(dialogOnTop, [&] { update("192.168.0.77"); });
    readBox("question caption", "answered");
    script.Then(dialogOnTop, [&] { update("192.168.0.78"); });
    readBox("question caption", "unchecked");
    script.Then(dialogOnTop, [&] {
      shown.IpAddrEdit->setFocus();
      QTest::keyClick(shown.IpAddrEdit, Qt::Key_X);
      seen["balloon"] = QToolTip::text();
      const std::unique_ptr<QMenu> menu(shown.IpAddrEdit->createStandardContextMenu());
      seen["undo"] = menu->actions().front()->text().section(QLatin1Char('\t'), 0, 0);
      update("192.168.0.10"); // the controller's own: asked no more, and nothing changes
    });
    readBox("warning caption", "unchanged");
    script.Then(dialogOnTop, [&shown] {
      shown.AutoIpRadio->click();
      shown.UpdateBtn->click();
    });
    readBox("question caption", "update");
    script.Then(dialogOnTop, [&shown] { shown.reject(); });
    shown.DoExecute();
    ASSERT_TRUE(script.Finished());

    for (const auto& [where, text] : japanese) {
      SCOPED_TRACE(where);
      if (language == Language::Japanese) {
        EXPECT_EQ(seen[where], text);
      } else {
        EXPECT_FALSE(seen[where].isEmpty());
        EXPECT_FALSE(hasJapanese(seen[where])) << seen[where].toStdString();
      }
    }
  }
  UseLanguage(Language::Japanese);
}
