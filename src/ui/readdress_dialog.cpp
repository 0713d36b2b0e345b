/*
 * Asks for the network settings of several controllers in one modal dialog. Ask fills the fields
 * and blocks in exec; meanwhile ShowChoices enables the fields that the current choices use, and
 * OkBtnClick checks the texts. Only a click whose texts pass stores asked_ and closes the dialog,
 * so asked_ is how the result travels from the click back to Ask.
 */
#include "readdress_dialog.h"

#include "address_field.h"
#include "field_warning.h"
#include "message_boxes.h"
#include "network_settings.h"
#include "visual_style.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <array>

namespace tessaro::ui {

// CustomizeWindowHint drops the default title bar parts, so just the title and the close button
// are asked for. The widgets get the dialog as parent, which deletes them; the raw pointers own
// nothing.
ReaddressDialog::ReaddressDialog(QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setWindowTitle(tr("Readdress controllers"));
  ApplyProgramFont(*this);
  ApplyVisualStyle(*this);

  countLabel_ = new QLabel(this);
  DhcpRadio = new QRadioButton(tr("Obtain IP addresses automatically (DHCP)"), this);
  StaticRadio = new QRadioButton(tr("Use IP addresses from a first one, in the list's order"), this);
  FirstIpEdit = NewAddressField(this);
  MaskEdit = NewAddressField(this);
  GatewayEdit = NewAddressField(this);
  NumberProjectorsBox = new QCheckBox(tr("Number the projector (PJLink) addresses from:"), this);
  FirstPJLinkEdit = NewAddressField(this);
  OkBtn = new QPushButton(tr("Preview…"), this);
  CancelBtn = new QPushButton(tr("Cancel"), this);
  OkBtn->setDefault(true);

  auto* addresses = new QFormLayout;
  addresses->addRow(tr("First IP address:"), FirstIpEdit);
  addresses->addRow(tr("Subnet mask:"), MaskEdit);
  addresses->addRow(tr("Gateway:"), GatewayEdit);
  addresses->setContentsMargins(24, 0, 0, 0);
  auto* projectors = new QHBoxLayout;
  projectors->addWidget(NumberProjectorsBox);
  projectors->addWidget(FirstPJLinkEdit);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OkBtn);
  buttons->addWidget(CancelBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(countLabel_);
  layout->addWidget(DhcpRadio);
  layout->addWidget(StaticRadio);
  layout->addLayout(addresses);
  layout->addLayout(projectors);
  layout->addLayout(buttons);
  // Holds the dialog at its layout's size hint: it cannot be resized by hand, and it follows when
  // the count text changes its width.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // Watching one radio button is enough: the two share a parent and exclude each other, so
  // choosing DHCP toggles this one off.
  connect(StaticRadio, &QRadioButton::toggled, this, &ReaddressDialog::ShowChoices);
  connect(NumberProjectorsBox, &QCheckBox::toggled, this, &ReaddressDialog::ShowChoices);
  connect(OkBtn, &QPushButton::clicked, this, &ReaddressDialog::OkBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

std::optional<ReaddressSettings> ReaddressDialog::Ask(int count, const NetworkSettings& first) {
  countLabel_->setText(tr("New network settings for the %n selected controllers:", "", count));
  const NetworkSettingsText shown = SettingsText(first);
  StaticRadio->setChecked(true);
  FirstIpEdit->setText(QString::fromStdU16String(shown.Ip));
  MaskEdit->setText(QString::fromStdU16String(shown.Mask));
  GatewayEdit->setText(QString::fromStdU16String(shown.Gateway));
  NumberProjectorsBox->setChecked(false);
  FirstPJLinkEdit->setText(QString::fromStdU16String(shown.PJLink));
  // Called directly because toggled is emitted on a change only: a button that is already in the
  // wanted state emits nothing.
  ShowChoices();
  FirstIpEdit->setFocus();
  FirstIpEdit->selectAll();
  // Cleared before exec, or a cancelled dialog would return what an earlier call had stored.
  asked_.reset();
  exec();
  return asked_;
}

void ReaddressDialog::ShowChoices() {
  for (QLineEdit* edit : {FirstIpEdit, MaskEdit, GatewayEdit}) {
    edit->setEnabled(StaticRadio->isChecked());
  }
  FirstPJLinkEdit->setEnabled(NumberProjectorsBox->isChecked());
}

void ReaddressDialog::OkBtnClick() {
  // The first controller's settings are held to a single change's rules;
  // the others' follow from them and are checked with the whole plan.
  const bool numbered = NumberProjectorsBox->isChecked();
  const NetworkSettingsText texts{DhcpRadio->isChecked(), FirstIpEdit->text().toStdU16String(),
                                  MaskEdit->text().toStdU16String(), GatewayEdit->text().toStdU16String(),
                                  numbered ? FirstPJLinkEdit->text().toStdU16String() : std::u16string(u"0.0.0.0")};
  const SettingsCheck check = CheckSettingsText(texts);
  if (check.Invalid) {
    Warn(FieldWarningWithReason(*check.Invalid, texts, NetworkSettings{}));
    // The order must match the values of check.Invalid, which index this array: 0 is the first IP
    // address, 3 the projector address.
    const std::array<QLineEdit*, 4> edits = {FirstIpEdit, MaskEdit, GatewayEdit, FirstPJLinkEdit};
    edits[static_cast<std::size_t>(*check.Invalid)]->setFocus();
    return;
  }
  ReaddressSettings asked;
  asked.Dhcp = check.Values.Dhcp;
  asked.FirstIp = check.Values.Ip;
  asked.Mask = check.Values.Mask;
  asked.Gateway = check.Values.Gateway;
  // Left unset when the projector addresses are not numbered, which means that each controller
  // keeps its own.
  if (numbered) {
    asked.FirstPJLink = check.Values.PJLink;
  }
  asked_ = asked;
  accept();
}

} // namespace tessaro::ui
