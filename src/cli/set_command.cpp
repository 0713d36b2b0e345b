// tessaro2-cli set: one controller's settings, confirmed by its answer.

#include "address_text.h"
#include "cli_session.h"
#include "command.h"
#include "network_failure_text.h"
#include "output.h"
#include "plan_run.h"
#include "record_text.h"
#include "settings_faults.h"
#include "site_plan.h"
#include "site_search.h"
#include "text_encoding.h"

#include <algorithm>

namespace tessaro::cli {
namespace {

void AddOptions(QCommandLineParser& parser) {
  // Option names must equal what FieldName gives for each field, since GivenRow looks the values
  // up and Label names them by it.
  parser.addOption({"dhcp", "The controller obtains its address automatically; its static IP, mask and gateway "
                            "stay as they were."});
  parser.addOption({"ip", "Static addressing with this IP address; a mask or gateway not given stays.", "IP"});
  parser.addOption({"mask", "Static addressing with this subnet mask; an IP or gateway not given stays.", "MASK"});
  parser.addOption({"gateway",
                    "Static addressing with this gateway, 0.0.0.0 for none; an IP or mask not given "
                    "stays.",
                    "GW"});
  parser.addOption({"pjlink", "The projector's address; 0.0.0.0 for none. Without it, it stays as it is.", "IP"});
  AddFormatOption(parser);
  AddIgnoreArpOption(parser);
  AddSearchOptions(parser, false);
}

std::string Label(SettingsField field) { return std::string("--") + FieldName(field); }

// The one-row plan the options give: a cell left empty keeps the
// controller's value.
PlanRow GivenRow(const QCommandLineParser& parser, const std::string& macText) {
  PlanRow row;
  const auto mac = ParseMacText(macText);
  if (!mac) {
    throw CommandFailure(ExitBadInput, Quoted(macText) + ": not a MAC address such as 00-1A-2B-3C-4D-5E");
  }
  row.Mac = *mac;
  // Any one of the three makes the controller static, so --mask alone also switches it from DHCP
  // to static addressing.
  const bool anyStatic = parser.isSet("ip") || parser.isSet("mask") || parser.isSet("gateway");
  if (parser.isSet("dhcp") && anyStatic) {
    throw CommandFailure(ExitBadInput, "give --dhcp or static addresses (--ip, --mask, --gateway), not both");
  }
  if (!parser.isSet("dhcp") && !anyStatic && !parser.isSet("pjlink")) {
    throw CommandFailure(ExitBadInput, "give --dhcp, --ip, --mask, --gateway or --pjlink (see --help)");
  }
  // --pjlink alone keeps the controller's mode and addresses.
  if (parser.isSet("dhcp") || anyStatic) {
    // Left unset for --pjlink alone: Dhcp has three states, and the unset one means the mode stays
    // as it is.
    row.Dhcp = parser.isSet("dhcp");
  }
  // With --dhcp only --pjlink can still turn up here, as the static options were refused above.
  for (const SettingsField field : SettingsFields) {
    const auto value = OptionValue(parser, QString::fromStdString(FieldName(field)));
    if (!value) {
      continue;
    }
    // An empty text is the address 0.0.0.0, as in the dialog; in a plan row
    // it would mean "as it is".
    FieldOf(row, field) = value->empty() ? "0.0.0.0" : *value;
    if (!IsValidIpText(Utf16(*value))) {
      throw CommandFailure(ExitBadInput, Label(field) + " " + Quoted(*value) + ": " + AddressTextFault(*value));
    }
  }
  // Settings given whole are held to the rule before anything is sent; what
  // is kept is held with them once the search has found it.
  // (--pjlink alone: its address is held to the rule alone here, as on DHCP.)
  if (row.Dhcp != false || (!row.Ip.empty() && !row.Mask.empty() && !row.Gateway.empty())) {
    const NetworkSettingsText given{row.Dhcp.value_or(true), Utf16(row.Ip), Utf16(row.Mask), Utf16(row.Gateway),
                                    Utf16(row.PJLink.empty() ? "0.0.0.0" : row.PJLink)};
    // Only the first field found invalid is reported, under its option name and with the text from
    // the row, where an empty option already reads 0.0.0.0.
    if (const auto invalid = CheckSettingsText(given).Invalid) {
      throw CommandFailure(ExitBadInput,
                           Label(*invalid) + " " + Quoted(Cell(row, *invalid)) + ": " + FieldFault(*invalid, given));
    }
  }
  return row;
}

// A change that no reply confirmed: one more search shows what the controller
// holds now. Its record when it holds what was sent; otherwise the failure.
DiscoveryPacket SeenAfterNoReply(CliSession& session, const SearchOptions& options, const DiscoveryPacket& sent) {
  // Returns only when the change was seen; each other outcome leaves as a CommandFailure with its
  // own exit code, so the caller can print the result as a success.
  const std::string mac = MacText(sent);
  SearchResult again;
  try {
    // A network failure is caught here because the set request has already gone out: it must be
    // told as "may have changed", not as a plain network failure after which nothing was touched.
    again = session.Search(options);
  } catch (const NetworkFailure& failure) {
    throw CommandFailure(ExitMayHaveChanged, "the set request for " + mac + " went out, then the network failed (" +
                                                 NetworkFailureText(failure) +
                                                 "): the controller may have changed; a new find shows what it "
                                                 "holds");
  }
  // Find gives a null pointer for a MAC that did not answer, and SeenInSearch has to accept it, as
  // NotFound is one of its results.
  switch (SeenInSearch(again.Find(MacOf(sent)), sent)) {
  case SeenAfter::NotFound:
    throw CommandFailure(ExitGone, "no reply from " + mac +
                                       ", and a new search does not find it: not found after "
                                       "the change (it may have moved)");
  case SeenAfter::NotChanged:
    throw CommandFailure(ExitNoReply, "no reply from " + mac + ", and a new search shows it not changed");
  case SeenAfter::Changed:
    break;
  }
  // Goes to standard error, so that standard output holds nothing but the row, also when it is CSV
  // or JSON for a script.
  Note("no reply from " + mac + ", but a new search shows the change: changed (seen in a new search)");
  // Find cannot be null here: the NotFound case has thrown.
  return again.Find(MacOf(sent))->Record;
}

int Run(const QCommandLineParser& parser) {
  // The MAC and the settings are judged before the session exists, so mistakes in them are refused
  // without a search.
  const PlanRow row = GivenRow(parser, Positionals(parser, 1, "give the controller's MAC address")[0].toStdString());
  const OutputFormat format = FormatOption(parser);
  const std::string mac = Utf8(FormatMac(row.Mac));

  CliSession session;
  const SearchOptions options = SearchOptionsOf(parser);
  const SearchResult search = SearchSite(session, options);
  // Comes before the lookup: when not all controllers were kept, the wanted one may be among the
  // rest, and "not found" would be misleading. The checks for twin MACs and for addresses in use
  // also need the full list.
  RefuseUnlessAllKept(search);
  const FoundController* found = search.Find(row.Mac);
  if (found == nullptr) {
    throw CommandFailure(ExitNotFound, "controller " + mac + " not found");
  }
  // Only a conflict on this MAC matters; twins elsewhere on the site do not stop the change.
  if (const auto twin = TwinMacRefusal(row.Mac, search.Conflicts, session)) {
    throw CommandFailure(ExitBadInput, *twin);
  }
  // A plan of one row, so that a single change passes the same checks as a whole plan. This is
  // where values given are joined with those kept, and where the new address is held against the
  // other controllers and this PC.
  const PlanCheck check = CheckPlan({row}, search.Found, RequestCycle::ThisPcAddresses());
  if (!check.Refusals.empty()) {
    // Only the first refusal is told. Current marks a value the controller keeps: if --ip was
    // given and the kept gateway is what fails, the message ends in "; give --gateway", the option
    // that would mend it.
    const PlanRefusal& refusal = check.Refusals.front();
    // A value the controller keeps that no longer fits what was given.
    throw CommandFailure(ExitBadInput, RefusalText(refusal, Label(refusal.Field)) +
                                           (refusal.Current ? "; give " + Label(refusal.Field) : ""));
  }
  // One row without a refusal leaves one change, so front() exists. This is a reference into
  // check, which must outlive every use of sent.
  const DiscoveryPacket& sent = *check.Changes.front().Record;
  // The row keeps the number the search gave the controller.
  const int number = static_cast<int>(search.Places.at(row.Mac));
  const auto row_of = [&](const DiscoveryPacket& record) { return RenderRows({{number, record}}, format); };
  // Compares the complete record to be sent with the one just found. It comes before the ARP
  // question, so an unchanged controller costs no further traffic.
  if (HoldsSentSettings(found->Record, sent)) {
    Note("controller " + mac + " is already so; no set request was sent");
    Print(row_of(found->Record));
    return ExitOk;
  }
  // HostsHoldingNewIps takes a pointer to optional records and a count, so the one record is
  // copied into an optional of its own; front() below is the answer for it.
  const std::optional<DiscoveryPacket> change = sent;
  // Last check before sending. A holder of the new address ends the command, unless --ignore-arp
  // reduces it to a warning.
  if (const auto holder = HostsHoldingNewIps(search, {&change, 1}).front()) {
    if (!parser.isSet("ignore-arp")) {
      throw CommandFailure(ExitBadInput, "--ip " + *holder + "; nothing was sent (--ignore-arp sends anyway)");
    }
    Note("warning: --ip " + *holder + "; sent anyway (--ignore-arp)");
  }
  // From here on the controller may have changed. found points into search, and its adapters say
  // through which the controller was heard.
  const SetOutcome outcome = session.SetAndConfirm(sent, found->HeardThrough);
  switch (outcome.Result) {
  case SetResult::Confirmed:
    Print(row_of(outcome.Reply));
    return ExitOk;
  case SetResult::OtherSettings:
    // An answer did arrive, so no second search is made; both sets of settings are named to show
    // where they differ.
    throw CommandFailure(ExitOtherSettings, "controller " + mac + " answered with other settings: sent " +
                                                SettingsSummary(sent) + ", answered " + SettingsSummary(outcome.Reply));
  case SetResult::NoReply:
    break;
  }
  // SeenAfterNoReply runs before Print and throws unless the change was seen, so a row is printed
  // only for a confirmed or observed change. It shows the record from the new search, not the one
  // sent.
  Print(row_of(SeenAfterNoReply(session, options, sent)));
  return ExitOk;
}

} // namespace

const Command SetCommand = {
    "set",
    "change one controller's settings and wait for its confirmation",
    "MAC (--dhcp | [--ip IP] [--mask MASK] [--gateway GW]) [--pjlink IP] [--ignore-arp] [--format F] [--wait MS]",
    "Searches, changes the controller with that MAC (00-1A-2B-3C-4D-5E, with \":\",\n"
    "\"-\", \".\" or none, either case) and waits for its set reply, then prints\n"
    "its new row. Only a set reply that holds the settings sent confirms the\n"
    "change. --ip, --mask and --gateway make the controller static; one left out\n"
    "keeps the controller's value, held to the rule with the new ones. --pjlink\n"
    "alone changes only the projector's address. --wait sets the search's and\n"
    "the set reply's window. Without a confirming reply, one more search tells:\n"
    "changed (seen in a new search; exit 0), not changed (exit 4), or not found\n"
    "after the change (it may have moved; exit 7). A controller that already\n"
    "holds the settings is not sent anything: \"already so\" (exit 0).\n"
    "Refused, with no set request sent: an address text that is not four numbers\n"
    "of 0 to 255 with dots (see docs/cli.md), a setting that would leave the\n"
    "controller unreachable,\n"
    "the IP address of another controller that the search found or of this PC,\n"
    "and a MAC that two devices answer for (a set request would reach both).\n"
    "Before a new static IP address is sent, the adapter that reaches the\n"
    "controller asks the segment for it (ARP, at most 250 ms): a host that is no\n"
    "controller found and answers for it holds it, and the change is refused\n"
    "unless --ignore-arp is given. An address in no subnet of this PC cannot be\n"
    "asked; that is said on standard error, and the change goes on.",
    "  0  confirmed, seen changed by one more search, or already so\n"
    "  1  the network failed (UDP port 50002 in use, or a socket error), or\n"
    "     standard output could not be written\n"
    "  2  bad command line, or a setting refused; nothing was sent\n"
    "  3  the controller did not answer the search; nothing was sent\n"
    "  4  no confirming reply, and one more search shows it not changed\n"
    "  6  the controller answered with other settings than those sent\n"
    "  7  no confirming reply, and one more search does not find it\n"
    "  9  more than {kept} controllers answered; nothing was sent\n"
    "  10 the set request went out, then the network failed: the controller\n"
    "     may have changed (a new find shows it)\n",
    AddOptions,
    Run,
};

} // namespace tessaro::cli
