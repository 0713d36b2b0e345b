/*
 * Builds a modal dialog for one controller's network settings and runs it on ParamData, which the
 * caller fills before DoExecute. SetupForm turns the record into field texts, PlaceAndFocus sets
 * position and focus, and exec waits. Update reads the fields back, checks them, asks about a new
 * IP, lists the changes and writes ParamData only after the last confirmation, just before closing
 * with ModalOk. A refusal on the way leaves both the dialog open and ParamData as it was. The
 * object is reusable: done keeps the position and focus for the next opening.
 */
#include "edit_dialog.h"

#include "address_field.h"
#include "address_text.h"
#include "button_keys.h"
#include "clash_warning.h"
#include "field_warning.h"
#include "message_boxes.h"
#include "network_settings.h"
#include "visual_style.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>

#include <algorithm>
#include <array>
#include <functional>
#include <utility>

namespace tessaro::ui {
namespace {

std::u16string Utf16(const QString& text) { return text.toStdU16String(); }

QString FromUtf16(const std::u16string& text) { return QString::fromStdU16String(text); }

// Returns the widget, so that it can be created, placed and stored in a single expression. The
// coordinates count from the widget's parent: those of a field in a group box start at the box's
// corner, not the dialog's.
template <class W> W* Place(W* widget, int left, int top, int width, int height) {
  widget->setGeometry(left, top, width, height);
  return widget;
}

// Editing and function keys (Delete, the arrows, Home, F2, ...) type no
// character, whatever text Qt gives them (Delete's is U+007F); every other
// key types the characters of its text.
bool TypesCharacters(const QKeyEvent& event) {
  // Qt numbers the keys that stand for characters below Key_Escape (0x01000000): "5" is 0x35 and
  // passes, the left arrow lies above and does not. Key_unknown lies above too but may carry text,
  // so it is let in by name.
  const int key = event.key();
  return !event.text().isEmpty() && (key < Qt::Key_Escape || key == Qt::Key_unknown);
}

QLineEdit* AddressEdit(QWidget* parent, int left, int top) {
  return Place(NewAddressField(parent), left, top, 137, 21);
}

} // namespace

TEditDlgForm::TEditDlgForm(QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setWindowTitle(tr("Network settings"));
  setFixedSize(274, 292);
  ApplyProgramFont(*this);
  ApplyVisualStyle(*this);

  Label1 = Place(new QLabel(QStringLiteral("MAC Address:"), this), 26, 20, 68, 13);
  // Read-only with ClickFocus: the address can be clicked and selected for copying, but Tab passes
  // it by.
  MacAddrEdit = Place(new QLineEdit(this), 112, 17, 137, 21);
  MacAddrEdit->setReadOnly(true);
  MacAddrEdit->setFocusPolicy(Qt::ClickFocus);
  AutoIpRadio = Place(new QRadioButton(tr("Obtain an IP address automatically"), this), 35, 49, 200, 17);

  GroupBox1 = Place(new QGroupBox(this), 12, 80, 252, 106);
  Label2 = Place(new QLabel(QStringLiteral("IP Address:"), GroupBox1), 14, 24, 56, 13);
  Label3 = Place(new QLabel(QStringLiteral("Subnet Mask:"), GroupBox1), 14, 51, 65, 13);
  Label4 = Place(new QLabel(QStringLiteral("Gateway:"), GroupBox1), 14, 78, 47, 13);
  IpAddrEdit = AddressEdit(GroupBox1, 100, 21);
  SubnetEdit = AddressEdit(GroupBox1, 100, 48);
  GatewayEdit = AddressEdit(GroupBox1, 100, 75);

  // Straddles the top edge of GroupBox1 and serves as its title.
  StaticIpRadio = Place(new QRadioButton(tr("Use this IP address"), this), 35, 73, 150, 17);
  // The filled background hides the stretch of the box's edge that runs behind the text, and
  // raise() keeps the radio above the box.
  StaticIpRadio->setAutoFillBackground(true);
  StaticIpRadio->raise();

  UpdateBtn = Place(new QPushButton(QStringLiteral("Update"), this), 84, 257, 75, 25);
  CancelBtn = Place(new QPushButton(QStringLiteral("Cancel"), this), 188, 257, 75, 25);
  GroupBox2 = Place(new QGroupBox(QStringLiteral("PJLink"), this), 12, 194, 252, 50);
  Label5 = Place(new QLabel(QStringLiteral("IP Address(VP):"), GroupBox2), 14, 23, 76, 13);
  PJLinkEdit = AddressEdit(GroupBox2, 100, 20);

  // Neither button is the default: Enter presses only the focused button.
  for (QPushButton* button : {UpdateBtn, CancelBtn}) {
    button->setAutoDefault(false);
    button->setDefault(false);
  }
  const std::array<QWidget*, 8> tabOrder = {AutoIpRadio,   IpAddrEdit, SubnetEdit, GatewayEdit,
                                            StaticIpRadio, UpdateBtn,  CancelBtn,  PJLinkEdit};
  for (std::size_t i = 0; i + 1 < tabOrder.size(); ++i) {
    setTabOrder(tabOrder[i], tabOrder[i + 1]);
  }
  // The four editable address fields get the filter. eventFilter casts the watched object of a
  // refused key to QLineEdit, so install it on nothing else.
  for (QLineEdit* edit : {IpAddrEdit, SubnetEdit, GatewayEdit, PJLinkEdit}) {
    edit->installEventFilter(this);
  }

  // Both radios are children of the dialog itself, which makes them exclude each other; moved into
  // GroupBox1, StaticIpRadio would no longer do so. A switch emits toggled from both, and only the
  // newly checked one updates the fields. The connections come before the setChecked below so that
  // it already sets the tab stops.
  for (QRadioButton* radio : {AutoIpRadio, StaticIpRadio}) {
    connect(radio, &QRadioButton::toggled, this, [this](bool checked) {
      UpdateRadioTabStops();
      if (checked) {
        AutoIpRadioClick();
      }
    });
  }
  connect(UpdateBtn, &QPushButton::clicked, this, &TEditDlgForm::UpdateBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, [this] { done(ModalCancel); });
  StaticIpRadio->setChecked(true);
  FitTextWidths(*this);
}

// SetupForm must come first, because PlaceAndFocus chooses the focus by the checked radio and by
// which fields are visible. A result of exec other than ModalOk counts as a cancel.
int TEditDlgForm::DoExecute() {
  SetupForm();
  PlaceAndFocus();
  return exec() == ModalOk ? ModalOk : ModalCancel;
}

void TEditDlgForm::SetupForm() {
  for (QLineEdit* edit : {MacAddrEdit, IpAddrEdit, SubnetEdit, GatewayEdit, PJLinkEdit}) {
    edit->clear();
  }
  // Checking one radio unchecks the other (a checked radio cannot be unchecked
  // directly).
  StaticIpRadio->setChecked(true);
  MacAddrEdit->setText(FromUtf16(FormatMac(MacBytes(ParamData))));
  const NetworkSettingsText shown = SettingsText(ReadNetworkSettings(ParamData));
  if (shown.Dhcp) {
    AutoIpRadio->setChecked(true);
  }
  IpAddrEdit->setText(FromUtf16(shown.Ip));
  SubnetEdit->setText(FromUtf16(shown.Mask));
  GatewayEdit->setText(FromUtf16(shown.Gateway));
  // toggled comes only when a radio's state changes, so the visibility is set here directly and
  // does not depend on the handler having run. Hidden fields keep their texts, and UpdateBtnClick
  // reads them all the same.
  for (QLineEdit* edit : {IpAddrEdit, SubnetEdit, GatewayEdit}) {
    edit->setVisible(StaticIpRadio->isChecked());
  }
  PJLinkEdit->setText(FromUtf16(shown.PJLink));
}

// Runs for whichever radio became checked and looks at AutoIpRadio alone. The PJLink field stays
// visible in both modes.
void TEditDlgForm::AutoIpRadioClick() {
  const bool automatic = AutoIpRadio->isChecked();
  for (QLineEdit* edit : {IpAddrEdit, SubnetEdit, GatewayEdit}) {
    edit->setVisible(!automatic);
  }
}

// The steps run from cheap to final: field checks, comparison with the record, the question to the
// segment, the confirmation. Each early return leaves the dialog open for a correction.
void TEditDlgForm::UpdateBtnClick() {
  const NetworkSettingsText settings{AutoIpRadio->isChecked(), Utf16(IpAddrEdit->text()), Utf16(SubnetEdit->text()),
                                     Utf16(GatewayEdit->text()), Utf16(PJLinkEdit->text())};
  std::optional<OtherControllers> others;
  if (FoundControllers != nullptr) {
    others = OtherControllers{FoundControllers->Found(), MacBytes(ParamData), HeardThrough, AdapterAddresses};
  }
  const SettingsCheck check = CheckSettingsText(settings, others);
  if (const auto invalid = check.Invalid) {
    // The order must follow the numeric values of SettingsField, since the refused field is cast
    // to an index into this array to receive the focus.
    const std::array<QLineEdit*, 4> edits = {IpAddrEdit, SubnetEdit, GatewayEdit, PJLinkEdit};
    if (check.ClashWith) {
      Warn(ClashWarning(*invalid, FieldOf(check.Values, *invalid), *check.ClashWith));
    } else {
      // Why, as the command line says it.
      Warn(FieldWarningWithReason(*invalid, settings, ReadNetworkSettings(ParamData)));
    }
    edits[static_cast<std::size_t>(*invalid)]->setFocus();
    return;
  }
  // The new settings go into a copy first, so the comparison is made between whole records while
  // ParamData stays untouched until the user has agreed.
  const NetworkSettings now = ReadNetworkSettings(ParamData);
  DiscoveryPacket wanted = ParamData;
  WriteNetworkSettings(wanted, check.Values);
  // Sending what the controller holds would only look like a change: an
  // address typed while Update had the focus went nowhere.
  if (HoldsSentSettings(ParamData, wanted)) {
    Warn(tr("The settings are unchanged."));
    return;
  }
  // Stays empty unless the address could not be asked about; the note then stands between the list
  // of changes and the question.
  QString unchecked;
  if (!NewIpMayBeTaken(check.Values, unchecked)) {
    IpAddrEdit->setFocus();
    return;
  }
  // What is about to change, so that a slip is seen before it is sent.
  if (!Confirm(ChangesText(now, check.Values) + unchecked + tr("Update the settings?"))) {
    return;
  }
  // From here on the caller finds the new settings in ParamData; done(ModalOk) ends exec and so
  // DoExecute.
  WriteNetworkSettings(ParamData, check.Values);
  done(ModalOk);
}

QString TEditDlgForm::ChangesText(const NetworkSettings& before, const NetworkSettings& after) const {
  const auto address = [](std::uint32_t value) { return FromUtf16(FormatIpv4(value)); };
  const QString automatic = tr("automatic (DHCP)");
  QStringList lines{tr("Changes to %1:").arg(FromUtf16(FormatMac(MacBytes(ParamData))))};
  if (before.Dhcp != after.Dhcp || (!after.Dhcp && before.Ip != after.Ip)) {
    lines << tr("IP address: %1 → %2")
                 .arg(before.Dhcp ? automatic : address(before.Ip), after.Dhcp ? automatic : address(after.Ip));
  }
  if (!after.Dhcp && before.Mask != after.Mask) {
    lines << tr("Subnet mask: %1 → %2").arg(address(before.Mask), address(after.Mask));
  }
  if (!after.Dhcp && before.Gateway != after.Gateway) {
    lines << tr("Gateway: %1 → %2").arg(address(before.Gateway), address(after.Gateway));
  }
  if (before.PJLink != after.PJLink) {
    lines << tr("PJLink IP address: %1 → %2").arg(address(before.PJLink), address(after.PJLink));
  }
  return lines.join(QLatin1Char('\n')) + QStringLiteral("\n\n");
}

// Answers true without asking when no probe is set, when DHCP is chosen or when the IP is the one
// in the record. `unchecked` is written only for NotAsked, which lets the update go on and leaves
// the decision to the final confirmation.
bool TEditDlgForm::NewIpMayBeTaken(const NetworkSettings& settings, QString& unchecked) {
  if (!ProbeAddress || settings.Dhcp || settings.Ip == ReadNetworkSettings(ParamData).Ip) {
    return true;
  }
  const NewAddressVerdict verdict = ProbeAddress(settings.Ip);
  const QString address = FromUtf16(FormatIpv4(settings.Ip));
  const QString mac = FromUtf16(FormatMac(verdict.By));
  switch (verdict.Result) {
  case NewAddressVerdict::Verdict::Free:
    return true;
  case NewAddressVerdict::Verdict::NotAsked:
    // Another adapter's subnet may hold it: the controller's is what counts.
    unchecked = tr("IP address %1 is not in the subnet of the adapter that reaches this controller, so it cannot be "
                   "checked whether another device uses it.\n")
                    .arg(address);
    return true;
  case NewAddressVerdict::Verdict::HeldByHost:
  case NewAddressVerdict::Verdict::AnswersForAll:
    return Confirm(tr("Another device (%2) answers for IP address %1.\nUse this address?").arg(address, mac),
                   Preselected::No);
  // Leaves the switch for the question below, whose wording depends on whether an older answer
  // supplied a MAC.
  case NewAddressVerdict::Verdict::Unchecked:
    break;
  }
  // Not knowing is never taken for free.
  return Confirm(
      verdict.By == MacAddress{}
          ? tr("Whether another device uses IP address %1 could not be checked.\nUse this address?").arg(address)
          : tr("Whether another device uses IP address %1 could not be checked: this PC knows only an "
               "older answer, from %2.\nUse this address?")
                .arg(address, mac),
      Preselected::No);
}

// One refused character is enough to refuse the whole keystroke. On false the event goes on to the
// field as usual.
bool TEditDlgForm::IpAddrEditKeyPress(QEvent* event) {
  // Text that comes without a key is the validator's to judge.
  if (event->type() != QEvent::KeyPress) {
    return false;
  }
  const auto& key = *static_cast<QKeyEvent*>(event);
  // A keystroke with a refused character inserts nothing, and says so.
  return TypesCharacters(key) &&
         !std::ranges::all_of(key.text(), [](QChar c) { return IsAllowedAddressKey(c.unicode()); });
}

bool TEditDlgForm::eventFilter(QObject* watched, QEvent* event) {
  if (IpAddrEditKeyPress(event)) {
    auto* edit = static_cast<QLineEdit*>(watched);
    // A full-width digit or dot is typed as its ASCII form.
    if (const QString ascii = AddressFieldForm(static_cast<QKeyEvent*>(event)->text());
        !ascii.isEmpty() && AddressFieldText(ascii)) {
      edit->insert(ascii);
    } else {
      ShowDigitsAndDotsOnly(*edit);
    }
    // The key is used up here; passed on, it would reach the field a second time after insert() or
    // the hint.
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

// QDialog's own handler would close the dialog on Escape and press a default button on Enter, so
// neither key is handed to it.
void TEditDlgForm::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
  case Qt::Key_Escape:
    event->accept(); // Esc does nothing here
    return;
  case Qt::Key_Return:
  case Qt::Key_Enter:
    // No default button: Enter presses only the focused one.
    EnterPressesFocusedButton(*event, focusWidget());
    event->accept();
    return;
  default:
    QDialog::keyPressEvent(event);
  }
}

void TEditDlgForm::UpdateRadioTabStops() {
  // Only the checked radio is reached with Tab; the other still takes a click.
  for (QRadioButton* radio : {AutoIpRadio, StaticIpRadio}) {
    radio->setFocusPolicy(radio->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
  }
}

void TEditDlgForm::PlaceAndFocus() {
  if (!shownBefore_) {
    const QWidget* main = parentWidget();
    if (main != nullptr) {
      const QRect frame = main->frameGeometry();
      // Centres the dialog on the main window: at 274 by 292 its corner lies 137 left of and 146
      // above the centre.
      move(frame.center() - QPoint(width() / 2, height() / 2));
    }
  } else {
    move(lastPosition_);
  }
  QWidget* first = AutoIpRadio->isChecked() ? static_cast<QWidget*>(AutoIpRadio) : IpAddrEdit;
  // isVisibleTo asks whether the widget will show once the dialog does; isVisible would be false
  // for every child before exec. If the IP field had the focus last time and this controller uses
  // DHCP, the field is hidden and AutoIpRadio gets the focus instead.
  QWidget* focus = shownBefore_ && lastFocus_ && lastFocus_->isVisibleTo(this) ? lastFocus_.data() : first;
  focus->setFocus();
  shownBefore_ = true;
}

// Update, Cancel and reject() all end here. Position and focus are read before QDialog::done hides
// the window.
void TEditDlgForm::done(int result) {
  lastPosition_ = pos();
  lastFocus_ = focusWidget();
  QDialog::done(result);
}

// The title bar's close button arrives here through QDialog; the result becomes ModalCancel (2)
// instead of QDialog::Rejected (0).
void TEditDlgForm::reject() { done(ModalCancel); }

} // namespace tessaro::ui
