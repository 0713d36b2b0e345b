// The window's plans: several controllers readdressed from a first address,
// a plan or saved list opened, each shown before it is sent and sent as the
// command line's apply sends it; and the list saved as find writes it.

#include "main_form.h"

#include "address_text.h"
#include "device_list_model.h"
#include "list_fields.h"
#include "message_boxes.h"
#include "new_address_check.h"
#include "plan_preview.h"
#include "readdress_dialog.h"
#include "row_output.h"
#include "site_file.h"
#include "text_encoding.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>
#include <QStatusBar>

#include <algorithm>
#include <map>
#include <set>

namespace tessaro::ui {

namespace {

// A plan names this many faults at most, then how many more.
constexpr std::size_t FaultsNamed = 20;

QString Mac(const MacAddress& mac) { return QString::fromStdU16String(FormatMac(mac)); }
QString Address(std::uint32_t address) { return QString::fromStdU16String(FormatIpv4(address)); }

// Gives 0 for an empty cell and for text that does not parse as an IPv4 address. The callers below
// read 0 as "this row gives no new address", so such a row is neither asked about nor noted as
// unchecked.
std::uint32_t AddressOf(const std::string& cell) {
  return ParseIpv4Text(QString::fromStdString(cell).toStdU16String()).value_or(0);
}

// By is put into the text only where another controller or host is the reason; the cases about
// this PC, the given gateway and the subnet name the address alone. The switch has no default, so
// a compiler that warns of unhandled enumerators points here when a SkipReason is added; until
// then such a reason would give an empty note.
QString SkipText(const SkippedAddress& skipped) {
  const QString address = Address(skipped.Address);
  const QString by = Mac(skipped.By);
  switch (skipped.Why) {
  case SkipReason::ControllersIp:
    return TMainForm::tr("%1: skipped, the IP address of %2").arg(address, by);
  case SkipReason::ControllersGateway:
    return TMainForm::tr("%1: skipped, the gateway of %2").arg(address, by);
  case SkipReason::ControllersProjector:
    return TMainForm::tr("%1: skipped, the projector (PJLink) address of %2").arg(address, by);
  case SkipReason::TakenLater:
    return TMainForm::tr("%1: skipped, held by %2, which is readdressed later").arg(address, by);
  case SkipReason::ThisPc:
    return TMainForm::tr("%1: skipped, an address of this PC").arg(address);
  case SkipReason::Gateway:
    return TMainForm::tr("%1: skipped, the gateway given").arg(address);
  case SkipReason::NetworkOrBroadcast:
    return TMainForm::tr("%1: skipped, the subnet's network or broadcast address").arg(address);
  case SkipReason::HostAnswers:
    return TMainForm::tr("%1: skipped, another device (%2) answers for it").arg(address, by);
  }
  return {};
}

// What the segment said of an address that is not a reason to skip it: said,
// and where it could not be checked at all, sent only when the technician
// says so (apply refuses it unless told to go on).
struct Doubt {
  QString Text;
  bool NeedsConsent = false;
};
// Gives nothing for Free, which leaves no doubt, and for HeldByHost, which both callers handle
// before they ask here: a readdress skips the address, a plan is blocked. NotAsked is told without
// asking for consent, while Unchecked and AnswersForAll ask for it.
std::optional<Doubt> DoubtOf(std::uint32_t address, const NewAddressVerdict& verdict) {
  switch (verdict.Result) {
  case NewAddressVerdict::Verdict::NotAsked:
    return Doubt{TMainForm::tr("%1: not in the subnet of the adapter that reaches its controller, so it cannot be "
                               "checked whether another device uses it")
                     .arg(Address(address)),
                 false};
  case NewAddressVerdict::Verdict::Unchecked:
    return Doubt{TMainForm::tr("%1: whether another device uses it could not be checked").arg(Address(address)), true};
  case NewAddressVerdict::Verdict::AnswersForAll:
    return Doubt{TMainForm::tr("%1: %2 answers for every address asked (a router with proxy ARP?), so it cannot be "
                               "checked whether another device uses it")
                     .arg(Address(address), Mac(verdict.By)),
                 true};
  case NewAddressVerdict::Verdict::Free:
  case NewAddressVerdict::Verdict::HeldByHost:
    break;
  }
  return std::nullopt;
}

// The most addresses one readdress asks the segment about: far beyond a room,
// and a bound where hosts hold a long run of addresses (a DHCP pool).
constexpr std::size_t MostAddressesAsked = 4096;

} // namespace

// True means refused, and the warning has then been shown, so a caller has only to return. It
// guards both ways into a plan, since a controller that was counted but not kept could hold an
// address the plan gives away.
bool TMainForm::RefuseUnlessAllKept() {
  if (found_.RepliesNotKept() == 0) {
    return false;
  }
  Warn(tr("The search did not keep every controller that answered, so a change cannot be held against all of them."));
  return true;
}

// Works in three steps: ask for the settings, give out addresses until the segment has no new
// objection, then turn what was skipped, left out or unchecked into notes for PreviewAndSend. The
// places are indexes into found_.Found() and there must be at least one, because the first chosen
// controller's settings are read for the dialog.
void TMainForm::ReaddressSelected(const std::vector<std::size_t>& places) {
  if (RefuseUnlessAllKept()) {
    return;
  }
  std::vector<FoundController> chosen;
  for (const std::size_t place : places) {
    // One refused controller ends the whole readdress before the dialog opens; the rest are not
    // readdressed without it.
    if (RefuseTwin(MacOf(found_.Found()[place].Record))) {
      return;
    }
    // A copy is kept, so the rows worked out below refer to the records as they were chosen.
    chosen.push_back(found_.Found()[place]);
  }
  const std::optional<ReaddressSettings> asked =
      readdressDialog_->Ask(static_cast<int>(chosen.size()), ReadNetworkSettings(chosen.front().Record));
  if (!asked) {
    return;
  }
  std::vector<std::uint32_t> thisPc;
  for (const Adapter& address : RequestCycle::ThisPcAddresses()) {
    thisPc.push_back(address.Address);
  }
  // The addresses are given, then the segment is asked about the new ones
  // at once; an address a host answers for is skipped and the rest given
  // anew, until every address given has been asked about.
  std::map<std::uint32_t, MacAddress> hosts;
  // Keyed by address and filled over all rounds. An address may drop out of the result in a later
  // round, so the doubts are matched with the final rows after the loop rather than noted at once.
  std::map<std::uint32_t, Doubt> doubts;
  std::set<std::uint32_t> askedAbout;
  Readdress result;
  while (true) {
    // Each round starts afresh with all hosts known so far. If three controllers were given .10,
    // .11 and .12 and a host answers for .11, the next round may give .10, .12 and .13, and only
    // .13 is new to ask about. The loop ends because a round either adds an address to askedAbout
    // or breaks.
    result = AssignAddresses(chosen, found_.Found(), thisPc, *asked, hosts);
    // Tested after the assignment, so even the last result avoids every host found. The bound is
    // looked at once a round: with 4095 addresses asked, a round of 10 new ones still goes out and
    // makes 4105. Addresses given but never asked about are caught below as unchecked.
    if (askedAbout.size() >= MostAddressesAsked) {
      break;
    }
    std::vector<AddressToProbe> toAsk;
    for (const PlanRow& row : result.Rows) {
      const FoundController& controller = chosen[static_cast<std::size_t>(row.Line - 1)];
      const std::uint32_t ip = row.Dhcp.value_or(false) ? 0 : AddressOf(row.Ip);
      // A controller that keeps its present address is not asked about, as it would answer for it
      // itself. The insert comes last in the condition, so only addresses really asked about are
      // marked, and each of them once.
      if (ip != 0 && ip != ReadNetworkSettings(controller.Record).Ip && askedAbout.insert(ip).second) {
        toAsk.push_back({ip, controller.HeardThrough});
      }
    }
    if (toAsk.empty()) {
      break;
    }
    const std::vector<NewAddressVerdict> verdicts =
        AskSegmentAbout(toAsk, [this](const MacAddress& mac) { return found_.Find(mac) != nullptr; });
    // The verdicts are read as standing in the order of toAsk, so verdict k belongs to toAsk[k].
    for (std::size_t k = 0; k < verdicts.size(); ++k) {
      if (verdicts[k].Result == NewAddressVerdict::Verdict::HeldByHost) {
        hosts[toAsk[k].Address] = verdicts[k].By;
      } else if (const auto doubt = DoubtOf(toAsk[k].Address, verdicts[k])) {
        doubts[toAsk[k].Address] = *doubt;
      }
    }
  }
  QStringList notes;
  QStringList unchecked;
  for (const SkippedAddress& skipped : result.Skipped) {
    notes << SkipText(skipped);
  }
  for (const PlanRow& row : result.Rows) {
    const std::uint32_t ip = row.Dhcp.value_or(false) ? 0 : AddressOf(row.Ip);
    const FoundController& controller = chosen[static_cast<std::size_t>(row.Line - 1)];
    if (const auto doubt = doubts.find(ip); doubt != doubts.end()) {
      (doubt->second.NeedsConsent ? unchecked : notes) << doubt->second.Text;
    } else if (ip != 0 && ip != ReadNetworkSettings(controller.Record).Ip && !askedAbout.contains(ip)) {
      // Reached when the loop stopped at its bound before this address was asked about. It goes
      // with the doubts that need consent, not with the plain notes.
      unchecked << tr("%1: whether another device uses it could not be checked").arg(Address(ip));
    }
  }
  for (const MacAddress& mac : result.LeftOut) {
    notes << tr("%1: left out, no address is left in the subnet").arg(Mac(mac));
  }
  // The empty file name at the end marks this as a readdress: PreviewAndSend then names rows by
  // controller and does not ask the segment a second time.
  PreviewAndSend(
      std::move(result.Rows), unchecked,
      tr("Send these settings to the %n controllers below, in this order?", "", static_cast<int>(chosen.size())), notes,
      {});
}

// Each stage can end the whole thing with a message: no search yet, a search that did not keep
// everything, a file that cannot be read, rows that do not parse, no rows, or a controller two
// devices answer for. Only a plan that passes them all reaches PreviewAndSend.
void TMainForm::OpenPlan() {
  if (found_.Found().empty()) {
    Warn(tr("Search first: a plan is held against the controllers that a search found."));
    return;
  }
  if (RefuseUnlessAllKept()) {
    return;
  }
  const QString path = QFileDialog::getOpenFileName(this, tr("Open plan"), {},
                                                    tr("Plans and saved lists (*.csv *.txt *.json);;All files (*)"));
  if (path.isEmpty()) {
    return;
  }
  const std::string name = QFileInfo(path).fileName().toStdString();
  // The command line's reader and checks, with its refusals by line.
  const auto refuse = [this](std::vector<ReadError> faults, const std::string& file) {
    QStringList lines;
    // With 23 faults, 20 are written out and the last line says that 3 more rows were refused. The
    // file name is set here, just before the text is made, so the faults may come in without one.
    for (std::size_t i = 0; i < faults.size() && i < FaultsNamed; ++i) {
      faults[i].File = file;
      lines << QString::fromStdString(faults[i].Text());
    }
    if (faults.size() > FaultsNamed) {
      lines << tr("%n more rows refused", "", static_cast<int>(faults.size() - FaultsNamed));
    }
    Warn(tr("The plan was refused; nothing was sent.") + QLatin1Char('\n') + lines.join(QLatin1Char('\n')));
  };
  const ReadResult<std::string> text = ReadSiteFile(path.toStdString(), true);
  if (text.Error) {
    refuse({*text.Error}, name);
    return;
  }
  std::vector<std::string> ignored;
  ReadResult<std::vector<PlanRow>> rows = ParsePlan(text.Value, &ignored);
  if (rows.Error) {
    // The parser hands over its first fault in Error and the others in More. They are joined with
    // the first in front, so that the list reads in order and the count of those left out is
    // right.
    rows.More.insert(rows.More.begin(), *rows.Error);
    refuse(rows.More, name);
    return;
  }
  if (rows.Value.empty()) {
    Warn(tr("The plan has no rows; nothing was sent."));
    return;
  }
  QStringList notes;
  // An unknown column does not refuse the plan; it becomes a note in the preview, so that a
  // misspelt heading is seen before anything is sent.
  for (const std::string& column : ignored) {
    notes << tr("Not the plan's, so ignored: the column \"%1\"").arg(QString::fromStdString(column));
  }
  std::vector<ReadError> faults;
  // All rows are looked at before refusing, so one message names every row in conflict and not
  // just the first.
  for (const PlanRow& row : rows.Value) {
    if (ConflictOf(found_.Conflicts(), row.Mac) != nullptr) {
      faults.push_back({row.Line, Utf8(FormatMac(row.Mac)) + ": two devices answer for it; a change would reach both"});
    }
  }
  if (!faults.empty()) {
    refuse(faults, name);
    return;
  }
  // Passing the file name makes PreviewAndSend name rows by file and line and ask the segment
  // about the new addresses.
  PreviewAndSend(std::move(rows.Value), {},
                 tr("Send the settings of %1 to the controllers below, in this order?").arg(QFileInfo(path).fileName()),
                 notes, name);
}

// Checks the rows, adds what the segment says, fills the preview and runs it. An empty file stands
// for a readdress, any other for a plan that was opened. Notes only inform, the unchecked texts
// also ask for consent, and canSend, once false, stays false to the end.
void TMainForm::PreviewAndSend(std::vector<PlanRow> rows, QStringList unchecked, const QString& question,
                               QStringList notes, const std::string& file) {
  auto plan = std::make_unique<PlanSending>();
  plan->Rows = std::move(rows);
  plan->Check = CheckPlan(plan->Rows, found_.Found(), RequestCycle::ThisPcAddresses());
  bool canSend = plan->Check.Refusals.empty();
  // A plan's row is named by its line, a readdress's by its controller.
  const auto rowText = [&](std::size_t row, const std::string& message) {
    return file.empty() ? Mac(plan->Rows[row].Mac) + QStringLiteral(": ") + QString::fromStdString(message)
                        : QString::fromStdString(ReadError{plan->Rows[row].Line, message, file}.Text());
  };
  for (const PlanRefusal& refusal : plan->Check.Refusals) {
    notes << rowText(refusal.Row, RefusalText(refusal, FieldName(refusal.Field)));
  }
  // A plan's new addresses are asked about as apply asks; a readdress asked
  // already and skipped what a host holds.
  if (canSend && !file.empty()) {
    std::vector<AddressToProbe> toAsk;
    // Maps a question back to its row, since not every row is asked about. If row 1 of rows 0, 1
    // and 2 keeps its address, toAsk holds two entries and askedFor is 0, 2, so verdict 1 is
    // reported against row 2.
    std::vector<std::size_t> askedFor;
    for (std::size_t i = 0; i < plan->Rows.size(); ++i) {
      // Reading Changes[i] without a bounds check relies on canSend, which is true here only when
      // there was no refusal; the loop that fills the preview also runs after refusals and so
      // tests the size.
      const std::optional<DiscoveryPacket>& change = plan->Check.Changes[i].Record;
      const FoundController* now = found_.Find(plan->Rows[i].Mac);
      // Only a row that sets a fixed address other than the controller's present one is asked
      // about. Under DHCP the server chooses the address, so there is none to ask for.
      if (change && now != nullptr && !ReadNetworkSettings(*change).Dhcp &&
          ReadNetworkSettings(*change).Ip != ReadNetworkSettings(now->Record).Ip) {
        toAsk.push_back({ReadNetworkSettings(*change).Ip, now->HeardThrough});
        askedFor.push_back(i);
      }
    }
    const std::vector<NewAddressVerdict> verdicts =
        AskSegmentAbout(toAsk, [this](const MacAddress& mac) { return found_.Find(mac) != nullptr; });
    for (std::size_t k = 0; k < verdicts.size(); ++k) {
      if (verdicts[k].Result == NewAddressVerdict::Verdict::HeldByHost) {
        // Unlike a readdress, which moves on to the next address, a plan names its addresses
        // itself, so one that is held blocks the whole plan.
        canSend = false;
        notes << rowText(askedFor[k], Utf8(FormatIpv4(toAsk[k].Address)) + ": another host answers for it (MAC " +
                                          Utf8(FormatMac(verdicts[k].By)) + ")");
      } else if (const auto doubt = DoubtOf(toAsk[k].Address, verdicts[k])) {
        (doubt->NeedsConsent ? unchecked : notes) << rowText(askedFor[k], doubt->Text.toStdString());
      }
    }
  }
  std::vector<PlanPreview::Row> shown;
  // Every row is shown, even one that was refused or whose controller was not found; Now or New is
  // then left empty. The order is that of plan->Rows, so a row number of the run is also the row
  // in the preview's table.
  for (std::size_t i = 0; i < plan->Rows.size(); ++i) {
    PlanPreview::Row row{plan->Rows[i].Mac, std::nullopt, std::nullopt};
    if (const FoundController* now = found_.Find(row.Mac)) {
      row.Now = ReadNetworkSettings(now->Record);
    }
    if (i < plan->Check.Changes.size() && plan->Check.Changes[i].Record) {
      row.New = ReadNetworkSettings(*plan->Check.Changes[i].Record);
    }
    shown.push_back(row);
  }
  // A plan in which no row would change anything, for instance one whose controllers all have
  // their settings already, cannot be sent.
  canSend = canSend && std::ranges::any_of(plan->Check.Changes, [&](const PlannedChange& change) {
              return change.Record && Prospect(found_.Find(MacOf(*change.Record)), change) == RowOutcome::WouldChange;
            });
  if (!plan->Check.Refusals.empty() || !canSend) {
    notes.prepend(tr("Nothing can be sent as it stands:"));
  }
  planPreview_->setWindowTitle(readdressDialog_->windowTitle());
  planPreview_->Fill(question, shown, notes + unchecked, canSend, !unchecked.isEmpty());
  // Stored before exec, whose event loop runs while the dialog is open: StartPlan does nothing
  // unless sending_ is set.
  sending_ = std::move(plan);
  planPreview_->exec();
  // Closed before Yes: the plan is dropped; once sent, it ends by itself.
  if (sending_ && !sending_->Run) {
    sending_.reset();
  }
}

// Run doubles as the mark that sending has begun. A second call therefore returns at once, and
// PreviewAndSend drops only a plan that has no Run.
void TMainForm::StartPlan() {
  if (!sending_ || sending_->Run) {
    return;
  }
  // Copies in the order of the rows, with an empty entry for a controller that is not found. They
  // give the run the state before the change even after the search at its end has renewed found_.
  std::vector<std::optional<FoundController>> found;
  for (const PlanRow& row : sending_->Rows) {
    const FoundController* now = found_.Find(row.Mac);
    found.push_back(now != nullptr ? std::optional(*now) : std::nullopt);
  }
  sending_->Run.emplace(sending_->Check, std::move(found));
  planSummary_.clear();
  planPreview_->ShowRunning();
  SendNextPlanRow();
}

// Sends at most one request per call and returns while it is in flight; PlanRowEnded calls again
// when that row has ended. Rows that need no request are settled within the loop. When no row is
// ready or the plan was stopped, it goes on to the closing search or straight to FinishPlan.
void TMainForm::SendNextPlanRow() {
  PlanSending& plan = *sending_;
  while (!plan.Stop) {
    const std::optional<std::size_t> ready = plan.Run->Ready();
    if (!ready) {
      break;
    }
    const PlanRun::Step step = plan.Run->Take(*ready);
    // An outcome at this point means the row ended without a request. HeldBy names the row whose
    // unconfirmed move kept this one back, since its address may still be in use.
    if (step.Outcome) {
      planPreview_->ShowOutcome(
          step.Row, step.HeldBy ? tr("not sent: %1 did not confirm its move").arg(Mac(plan.Rows[*step.HeldBy].Mac))
                                : OutcomeName(*step.Outcome));
      continue;
    }
    const DiscoveryPacket& record = *plan.Check.Changes[step.Row].Record;
    const FoundController& found = *plan.Run->Found(step.Row);
    bool sent = false;
    // A failure is shown and leaves sent false, so it ends the plan just as a refused send does:
    // the row counts as not sent and no later row is tried.
    try {
      sent = SendSet(record, ReadNetworkSettings(found.Record), found.HeardThrough);
    } catch (const NetworkFailure& failure) {
      ShowError(ErrorMessage(failure));
    }
    if (!sent) {
      plan.Run->End(step.Row, RowOutcome::NotSent);
      planPreview_->ShowOutcome(step.Row, OutcomeName(RowOutcome::NotSent));
      plan.Stop = true;
      break;
    }
    // The place in the list is worked out from the pointer, which must therefore point into
    // found_.Found() itself; a copy of the controller would give a meaningless index.
    if (const FoundController* now = found_.Find(MacOf(record)); now != nullptr && ReadNetworkSettings(record).Dhcp) {
      model_->ShowAddressesUnknown(static_cast<std::size_t>(now - found_.Found().data()), record);
    }
    // Lets PlanRowEnded tell this row's end from a late one. Returning here gives control back to
    // the event loop, where the reply can arrive.
    plan.InFlight = step.Row;
    planPreview_->ShowOutcome(step.Row, tr("sent, waiting for its reply…"));
    return;
  }
  if (!plan.Stop && std::ranges::count(plan.Run->Outcomes(), RowOutcome::InDoubt) > 0) {
    // One more search settles what no reply confirmed, as apply does; one
    // that could not go out leaves them in doubt.
    ShowSearching();
    RunHandler([this] { Search(); });
    // Tells whether the search really started, because RunHandler shows an error and does not pass
    // it on. If it did, the plan stays open with Deciding set, and FinishPlan lets the new results
    // decide the rows in doubt.
    if (searching_) {
      sending_->Deciding = true;
      return;
    }
    sending_->NoNewSearch = true;
  }
  FinishPlan();
}

// Turns the window's flags for the last request into the row's outcome: a confirmation counts
// first, then an answer with other settings, and neither means in doubt. An empty InFlight is
// unequal to any row, so a second call for the same row is dropped by the guard.
void TMainForm::PlanRowEnded(std::size_t row) {
  if (!sending_ || !sending_->Run || sending_->InFlight != row) {
    return; // a late call for a row already ended
  }
  sending_->InFlight.reset();
  const RowOutcome outcome =
      setConfirmed_ ? RowOutcome::Confirmed : (setAnsweredOther_ ? RowOutcome::OtherSettings : RowOutcome::InDoubt);
  // The plan settles it, not the window's search after a single change.
  setSent_.reset();
  sending_->Run->End(row, outcome);
  planPreview_->ShowOutcome(row, OutcomeName(outcome));
  SendNextPlanRow();
}

// Settles the doubtful rows if a search was made for them, brings the table up to date, builds the
// summary and ends the plan.
void TMainForm::FinishPlan() {
  PlanSending& plan = *sending_;
  // Taken as a copy before Decide, so that the comparison below finds the rows whose outcome the
  // search changed.
  const std::vector<RowOutcome> before = plan.Run->Outcomes();
  if (plan.Deciding) {
    plan.Run->Decide([this](const MacAddress& mac) { return found_.Find(mac); });
  }
  const std::vector<RowOutcome>& outcomes = plan.Run->Outcomes();
  QStringList counts;
  // The list sets the order of the counts in the summary. An outcome that no row had is left out,
  // so 5 confirmed and 1 without a reply give just two entries.
  for (const RowOutcome outcome :
       {RowOutcome::Confirmed, RowOutcome::SeenChanged, RowOutcome::AlreadySo, RowOutcome::NotChanged, RowOutcome::Gone,
        RowOutcome::InDoubt, RowOutcome::OtherSettings, RowOutcome::NotFound, RowOutcome::NotSent}) {
    if (const auto count = std::ranges::count(outcomes, outcome); count > 0) {
      counts << tr("%1: %2", "an outcome and how many rows had it").arg(OutcomeName(outcome)).arg(count);
    }
  }
  // The rows the search decided, and those a stop left out (not sent).
  std::vector<bool> handled(outcomes.size(), false);
  for (const std::size_t row : plan.Run->Order()) {
    handled[row] = true;
  }
  for (std::size_t row = 0; row < outcomes.size(); ++row) {
    if (!handled[row] || outcomes[row] != before[row]) {
      planPreview_->ShowOutcome(row, OutcomeName(outcomes[row]));
    }
  }
  QString summary = tr("Settings of %n controllers:", "", static_cast<int>(outcomes.size())) + QLatin1Char(' ') +
                    counts.join(tr(", ", "between outcomes"));
  if (plan.NoNewSearch) {
    summary += QLatin1Char(' ') + tr("(no new search could be made, so the rows without a reply stay in doubt)");
  }
  if (plan.Stop) {
    QStringList sentTo;
    for (const std::size_t row : plan.Run->Order()) {
      // A row can have been taken without a request going out. These three outcomes mean that none
      // did; the others, in doubt included, mean that the controller may have received one.
      if (outcomes[row] != RowOutcome::NotSent && outcomes[row] != RowOutcome::NotFound &&
          outcomes[row] != RowOutcome::AlreadySo) {
        sentTo << Mac(plan.Rows[row].Mac);
      }
    }
    summary += QLatin1Char(' ') +
               (sentTo.isEmpty()
                    ? tr("(stopped before any request was sent)")
                    : tr("(stopped; requests were sent to %1 only)").arg(sentTo.join(tr(", ", "between outcomes"))));
  }
  planSummary_ = summary;
  StatusBar1->showMessage(summary);
  planPreview_->ShowFinished(summary);
  // Comes last, since plan and outcomes refer to what it destroys.
  sending_.reset();
}

// Writes the list as the search found it, with the adapters each controller was heard through.
// Cancelling the dialog ends it without a message.
void TMainForm::SaveList() {
  QFileDialog dialog(this, tr("Save list"), {}, tr("CSV files (*.csv);;All files (*)"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(QStringLiteral("csv"));
  dialog.selectFile(QStringLiteral("controllers.csv"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    return;
  }
  const QString path = dialog.selectedFiles().front();
  // As find --format csv writes it, so that apply and diff read it back; the
  // byte-order mark lets Excel read UTF-8 (an adapter named イーサネット).
  std::vector<NumberedRecord> records;
  for (std::size_t i = 0; i < found_.Found().size(); ++i) {
    // Sorted in a copy, so the list itself stays as it is and the adapters come out in the same
    // order whichever of them heard the controller first. An index that no known adapter has is
    // passed over.
    std::vector<unsigned> heard = found_.Found()[i].HeardThrough;
    std::ranges::sort(heard);
    std::vector<std::string> adapters;
    for (const unsigned index : heard) {
      if (const Adapter* adapter = cycle_.KnownAdapter(index)) {
        adapters.push_back(AdapterText(*adapter));
      }
    }
    records.push_back({static_cast<int>(i), found_.Found()[i].Record, std::move(adapters)});
  }
  std::string text = "\xEF\xBB\xBF";
  text += RenderRows(records, OutputFormat::Csv);
  // QSaveFile writes to a temporary file and puts it in place on commit. If opening, writing in
  // full or committing fails, a list saved earlier under that name is kept.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()) || !file.commit()) {
    Warn(tr("The list could not be saved to %1:\n%2").arg(QDir::toNativeSeparators(path), file.errorString()));
    return;
  }
  StatusBar1->showMessage(tr("Saved the list of %n controllers to %1", "", static_cast<int>(records.size()))
                              .arg(QDir::toNativeSeparators(path)));
}

} // namespace tessaro::ui
