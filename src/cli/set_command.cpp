// tessaro2-cli set: one controller's settings, confirmed by its answer.

#include "address_text.h"
#include "cli_session.h"
#include "command_line.h"
#include "field_warning.h"
#include "record_text.h"
#include "site_plan.h"
#include "site_search.h"
#include "text_encoding.h"

#include <algorithm>

namespace tessaro::cli {
namespace {

void AddOptions(QCommandLineParser& parser) {
  parser.addOption({"dhcp", "The controller obtains its address automatically; its static IP, mask and gateway "
                            "stay as they were."});
  parser.addOption({"ip", "Static addressing: the IP address (with --mask and --gateway).", "IP"});
  parser.addOption({"mask", "The subnet mask.", "MASK"});
  parser.addOption({"gateway", "The gateway; 0.0.0.0 for none.", "GW"});
  parser.addOption({"pjlink", "The projector's address; 0.0.0.0 for none. Without it, it stays as it is.", "IP"});
  AddFormatOption(parser);
  AddSearchOptions(parser, false);
}

std::string Label(SettingsField field) { return std::string("--") + FieldName(field); }

// The one-row plan the options give.
PlanRow GivenRow(const QCommandLineParser& parser, const std::string& macText) {
  PlanRow row;
  const auto mac = ParseMacText(macText);
  if (!mac) {
    throw CommandFailure(ExitBadInput, Quoted(macText) + ": not a MAC address such as 00-1A-2B-3C-4D-5E");
  }
  row.Mac = *mac;
  const bool anyStatic = parser.isSet("ip") || parser.isSet("mask") || parser.isSet("gateway");
  const bool allStatic = parser.isSet("ip") && parser.isSet("mask") && parser.isSet("gateway");
  // --pjlink alone keeps the controller's mode and addresses.
  const bool pjlinkOnly = !parser.isSet("dhcp") && !anyStatic && parser.isSet("pjlink");
  if (!pjlinkOnly) {
    row.Dhcp = parser.isSet("dhcp");
    if (*row.Dhcp ? anyStatic : !allStatic) {
      throw CommandFailure(ExitBadInput, "give --dhcp, all of --ip, --mask and --gateway, or --pjlink alone");
    }
  }
  row.Ip = OptionValue(parser, "ip").value_or("");
  row.Mask = OptionValue(parser, "mask").value_or("");
  row.Gateway = OptionValue(parser, "gateway").value_or("");
  const auto pjlink = OptionValue(parser, "pjlink");

  // What was given is checked before anything is sent; a PJLink address that
  // stays is checked once the search has found it.
  // (Checked as DHCP when only the projector is given: only it is written.)
  const NetworkSettingsText given{row.Dhcp.value_or(true), Utf16(row.Ip), Utf16(row.Mask), Utf16(row.Gateway),
                                  pjlink ? Utf16(*pjlink) : u"0.0.0.0"};
  if (const auto invalid = CheckSettingsText(given).Invalid) {
    const std::string value = *invalid == SettingsField::PJLink ? *pjlink : Cell(row, *invalid);
    throw CommandFailure(ExitBadInput, Label(*invalid) + " " + Quoted(value) + ": " + FieldWarning(*invalid));
  }
  // An empty text is the address 0.0.0.0, as in the dialog; in a plan row it
  // would mean "as it is".
  if (row.Gateway.empty() && row.Dhcp == false) {
    row.Gateway = "0.0.0.0";
  }
  row.PJLink = pjlink ? (pjlink->empty() ? "0.0.0.0" : *pjlink) : "";
  return row;
}

int Run(const QCommandLineParser& parser) {
  const PlanRow row = GivenRow(parser, Positionals(parser, 1, "give the controller's MAC address")[0].toStdString());
  const OutputFormat format = FormatOption(parser);
  const std::string mac = Utf8(FormatMac(row.Mac));

  CliSession session;
  const SearchOptions options = SearchOptionsOf(parser);
  const SearchResult search = SearchSite(session, options);
  RefuseUnlessAllKept(search);
  const std::vector<DiscoveryPacket>& found = search.Records;
  const DiscoveryPacket* slot = FindRecord(found, row.Mac);
  if (slot == nullptr) {
    throw CommandFailure(ExitNotFound, "controller " + mac + " not found");
  }
  if (const auto ambiguous = AmbiguousRow(row, search.Conflicts)) {
    throw CommandFailure(ExitBadInput, *ambiguous + " (--dhcp and --pjlink, or --ip, --mask, --gateway and --pjlink)");
  }
  const PlanCheck check = CheckPlan({row}, found, SegmentsOf(session, search));
  if (check.Refusal) {
    throw CommandFailure(ExitBadInput, RefusalText(*check.Refusal, Label(check.Refusal->Field)));
  }
  const DiscoveryPacket& sent = *check.Changes.front().Record;
  const SetOutcome outcome = session.SetAndConfirm(sent, HeardThroughOf(search, row.Mac));
  switch (outcome.Result) {
  case SetResult::Confirmed:
    Print(RenderRows({{static_cast<int>(slot - found.data()), outcome.Reply}}, format));
    return ExitOk;
  case SetResult::OtherSettings:
    throw CommandFailure(ExitOtherSettings, "controller " + mac + " answered with other settings: sent " +
                                                SettingsSummary(sent) + ", answered " + SettingsSummary(outcome.Reply));
  case SetResult::NoReply:
    break;
  }
  // A late or lost reply: one more search shows what the controller holds now.
  const std::vector<DiscoveryPacket> again = session.Search(options).Records;
  const DiscoveryPacket* now = FindRecord(again, row.Mac);
  if (now == nullptr) {
    throw CommandFailure(ExitGone, "no reply from " + mac +
                                       ", and a new search does not find it: not found after "
                                       "the change (it may have moved)");
  }
  if (!HoldsSentSettings(*now, sent)) {
    throw CommandFailure(ExitNoReply, "no reply from " + mac + ", and a new search shows it not changed");
  }
  Note("no reply from " + mac + ", but a new search shows the change: changed (seen in a new search)");
  Print(RenderRows({{static_cast<int>(slot - found.data()), *now}}, format));
  return ExitOk;
}

} // namespace

const Command SetCommand = {
    "set",
    "change one controller's settings and wait for its confirmation",
    "MAC (--dhcp | --ip IP --mask MASK --gateway GW | --pjlink IP) [--pjlink IP] [--format F] [--wait MS]",
    "Searches, changes the controller with that MAC (00-1A-2B-3C-4D-5E, with \":\"\n"
    "or \"-\", either case) and waits for its set reply, then prints its new row.\n"
    "Only a set reply that holds the settings sent confirms the change. --pjlink\n"
    "alone changes only the projector's address. --wait sets the search's and\n"
    "the set reply's window. Without a confirming reply, one more search tells:\n"
    "changed (seen in a new search; exit 0), not changed (exit 4), or not found\n"
    "after the change (it may have moved; exit 7).\n"
    "Refused, with no set request sent: an address text that is not four plain\n"
    "numbers of 0 to 255, a setting that would leave the controller unreachable,\n"
    "and the IP address of another controller that the search found.",
    AddOptions,
    Run,
};

} // namespace tessaro::cli
