/*
 * Shows a set of address changes as a table, asks whether to send it, and then serves as the
 * display of the run and of its result. A stage goes from Asking through Running to Finished as
 * Fill, ShowRunning and ShowFinished are called, and decides what Yes and closing do. The dialog
 * sends nothing itself: it emits SendAsked and StopAsked and is told what came of them. Rows are
 * known by their place in the list given to Fill, so ShowOutcome must be called with the same
 * numbering.
 */
#include "plan_preview.h"

#include "address_text.h"
#include "device_list.h"
#include "visual_style.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace tessaro::ui {
namespace {

// The order must match both the header labels and the array of cells in Fill, which are filled by
// position. The last entry is no column but their number, 6.
enum PreviewColumn { MacCell, IpCell, MaskCell, GatewayCell, PJLinkCell, OutcomeCell, PreviewColumnCount };

QString Address(std::uint32_t address) { return QString::fromStdU16String(FormatIpv4(address)); }

// The cell of one setting: its value, or old → new where it changes.
QString Change(const std::optional<QString>& now, const std::optional<QString>& after) {
  // With only one side known, that side is shown alone, and with neither the cell is empty. Equal
  // values appear once: .5 and .5 give ".5", while .5 and .9 give ".5 → .9".
  if (!now || !after || *now == *after) {
    return after ? *after : now.value_or(QString());
  }
  return *now + QStringLiteral(" → ") + *after;
}

} // namespace

// The wording is shared by the preview, the run and the summary, so a change here shows in all
// three.
QString OutcomeName(RowOutcome outcome) {
  switch (outcome) {
  case RowOutcome::Confirmed:
    return PlanPreview::tr("confirmed");
  case RowOutcome::SeenChanged:
    return PlanPreview::tr("changed (seen in a new search)");
  case RowOutcome::WouldChange:
    return PlanPreview::tr("to be changed");
  case RowOutcome::AlreadySo:
    return PlanPreview::tr("already so");
  case RowOutcome::NotChanged:
    return PlanPreview::tr("unchanged (seen in a new search)");
  case RowOutcome::Gone:
    return PlanPreview::tr("not found after the change");
  case RowOutcome::InDoubt:
    return PlanPreview::tr("no reply");
  case RowOutcome::OtherSettings:
    return PlanPreview::tr("answered with other settings");
  case RowOutcome::NotFound:
    return PlanPreview::tr("not found");
  case RowOutcome::NotSent:
    return PlanPreview::tr("not sent");
  }
  return {};
}

// The widgets are children of the dialog, which deletes them. The one dialog can be filled again
// for each plan, so whatever a run changes in them has to be set back by Fill or ShowFinished.
PlanPreview::PlanPreview(QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                              Qt::WindowMaximizeButtonHint) {
  ApplyProgramFont(*this);
  ApplyVisualStyle(*this);
  QuestionLabel = new QLabel(this);
  QuestionLabel->setWordWrap(true);
  RowsTable = new QTableWidget(0, PreviewColumnCount, this);
  RowsTable->setHorizontalHeaderLabels({QString::fromStdU16String(DeviceColumnCaptions[MacColumn]),
                                        QString::fromStdU16String(DeviceColumnCaptions[IpColumn]),
                                        QString::fromStdU16String(DeviceColumnCaptions[MaskColumn]),
                                        QString::fromStdU16String(DeviceColumnCaptions[GatewayColumn]),
                                        QString::fromStdU16String(DeviceColumnCaptions[PjlinkColumn]), tr("Outcome")});
  RowsTable->verticalHeader()->hide();
  RowsTable->verticalHeader()->setDefaultSectionSize(RowsTable->fontMetrics().height() + 6);
  RowsTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
  RowsTable->setSelectionBehavior(QAbstractItemView::SelectRows);
  RowsTable->setWordWrap(false);
  NotesText = new QPlainTextEdit(this);
  NotesText->setReadOnly(true);
  NotesText->setMaximumHeight(90);
  SendAnywayBox = new QCheckBox(tr("Send even so: some new addresses could not be checked"), this);
  YesBtn = new QPushButton(tr("&Yes, send"), this);
  NoBtn = new QPushButton(tr("&No"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(SendAnywayBox);
  buttons->addStretch();
  buttons->addWidget(YesBtn);
  buttons->addWidget(NoBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(QuestionLabel);
  // The stretch factor gives the table the extra height when the dialog grows; the notes keep to
  // their maximum and scroll.
  layout->addWidget(RowsTable, 1);
  layout->addWidget(NotesText);
  layout->addLayout(buttons);
  resize(930, 360);

  connect(YesBtn, &QPushButton::clicked, this, [this] {
    // Yes counts only while the question stands, so a click that comes after sending has begun
    // does not ask for it again.
    if (stage_ == Stage::Asking) {
      emit SendAsked();
    }
  });
  // The button shares reject with Esc and the title bar's close button, so each of them stops a
  // run in progress in the same way.
  connect(NoBtn, &QPushButton::clicked, this, &PlanPreview::reject);
  connect(SendAnywayBox, &QCheckBox::toggled, this,
          [this](bool ticked) { YesBtn->setEnabled(canSend_ && (ticked || !SendAnywayBox->isVisible())); });
}

// Puts the dialog back to the asking stage, whatever an earlier plan left in it, and draws one
// table row for each entry in the order given.
void PlanPreview::Fill(const QString& question, const std::vector<Row>& rows, const QStringList& notes, bool canSend,
                       bool askConsent) {
  stage_ = Stage::Asking;
  canSend_ = canSend;
  QuestionLabel->setText(question);
  RowsTable->clearContents();
  RowsTable->setRowCount(static_cast<int>(rows.size()));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    // The IP address of a controller on DHCP is its server's to give.
    const auto field = [](const std::optional<NetworkSettings>& settings, std::uint32_t NetworkSettings::*value,
                          bool ip) -> std::optional<QString> {
      // Missing settings stay missing instead of becoming an address of zeros, so that Change can
      // tell "not known" from a value.
      if (!settings) {
        return std::nullopt;
      }
      // A move from DHCP to a fixed address thus reads "DHCP → .9", and a controller that stays on
      // DHCP shows a single "DHCP" even if the address in its record differs.
      if (ip && settings->Dhcp) {
        return PlanPreview::tr("DHCP");
      }
      return Address((*settings).*value);
    };
    // The outcome is chosen from the top: not found without present settings, left out without new
    // ones, already so when both are equal, else to be changed. The order matters, because the
    // comparison reads both and needs them present.
    const std::array<QString, PreviewColumnCount> cells = {
        QString::fromStdU16String(FormatMac(row.Mac)),
        Change(field(row.Now, &NetworkSettings::Ip, true), field(row.New, &NetworkSettings::Ip, true)),
        Change(field(row.Now, &NetworkSettings::Mask, false), field(row.New, &NetworkSettings::Mask, false)),
        Change(field(row.Now, &NetworkSettings::Gateway, false), field(row.New, &NetworkSettings::Gateway, false)),
        Change(field(row.Now, &NetworkSettings::PJLink, false), field(row.New, &NetworkSettings::PJLink, false)),
        !row.Now               ? OutcomeName(RowOutcome::NotFound)
        : !row.New             ? PlanPreview::tr("left out")
        : *row.Now == *row.New ? OutcomeName(RowOutcome::AlreadySo)
                               : OutcomeName(RowOutcome::WouldChange),
    };
    for (int c = 0; c < PreviewColumnCount; ++c) {
      auto* item = new QTableWidgetItem(cells[static_cast<std::size_t>(c)]);
      item->setToolTip(PlainToolTip(item->text()));
      RowsTable->setItem(static_cast<int>(i), c, item);
    }
  }
  // Each column as wide as its longest change, the outcome's room kept.
  RowsTable->resizeColumnsToContents();
  for (int c = 0; c < PreviewColumnCount; ++c) {
    RowsTable->setColumnWidth(c, RowsTable->columnWidth(c) + 12);
  }
  // The texts shown during a run, such as the one for a reply awaited, can be longer than those
  // known now, and the columns are not measured again later.
  RowsTable->setColumnWidth(OutcomeCell, std::max(RowsTable->columnWidth(OutcomeCell), 200));
  NotesText->setPlainText(notes.join(QLatin1Char('\n')));
  NotesText->setVisible(!notes.isEmpty());
  YesBtn->setVisible(true);
  YesBtn->setEnabled(canSend && !askConsent);
  SendAnywayBox->setChecked(false);
  SendAnywayBox->setVisible(canSend && askConsent);
  NoBtn->setText(tr("&No"));
  // Needed because stopping a run disables the button.
  NoBtn->setEnabled(true);
  (YesBtn->isEnabled() ? YesBtn : NoBtn)->setFocus();
}

// From here on No reads Stop, and reject asks for a stop instead of closing.
void PlanPreview::ShowRunning() {
  stage_ = Stage::Running;
  YesBtn->setEnabled(false);
  // Ticking the box sets Yes enabled or not, so it is locked along with the button for as long as
  // the run lasts.
  SendAnywayBox->setEnabled(false);
  NoBtn->setText(tr("&Stop"));
  NoBtn->setFocus();
}

// Replaces the outcome foretold by Fill with what happened, and scrolls there so that the row
// being worked on stays in view in a long plan. A row that is not in the table is ignored.
void PlanPreview::ShowOutcome(std::size_t row, const QString& outcome) {
  if (QTableWidgetItem* item = RowsTable->item(static_cast<int>(row), OutcomeCell)) {
    item->setText(outcome);
    item->setToolTip(PlainToolTip(outcome));
    RowsTable->scrollToItem(item);
  }
}

// The summary takes the place of the question, and with Yes hidden the only thing left to do is
// close.
void PlanPreview::ShowFinished(const QString& summary) {
  stage_ = Stage::Finished;
  QuestionLabel->setText(summary);
  YesBtn->setVisible(false);
  SendAnywayBox->setVisible(false);
  // Undoes the lock set by ShowRunning; Fill does not do so, and the box would stay greyed out for
  // the next plan.
  SendAnywayBox->setEnabled(true);
  NoBtn->setText(tr("&Close"));
  // A stop leaves the button disabled, so without this it could not be used to close the dialog.
  NoBtn->setEnabled(true);
  NoBtn->setFocus();
}

// During a run this only asks for a stop. The request in flight cannot be called back, and its
// reply still has to be shown.
void PlanPreview::reject() {
  // Closing it while the requests go out stops them after the row in flight;
  // it stays open until the run has ended and says what was sent.
  if (stage_ == Stage::Running) {
    emit StopAsked();
    // The changed text shows that the stop was taken, and the disabled button keeps it from being
    // clicked again while the last reply is awaited.
    NoBtn->setText(tr("Stopping…"));
    NoBtn->setEnabled(false);
    return;
  }
  QDialog::reject();
}

} // namespace tessaro::ui
