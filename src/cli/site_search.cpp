/*
 * Runs a command's search and turns what it found into warnings, refusals or message texts.
 * SearchSite warns and hands the result back unchanged; RefuseUnlessAllKept, TwinMacRefusal and
 * HostsHoldingNewIps are the checks to make on that result before settings are sent. Warnings go
 * out through Note, while a refusal is a thrown CommandFailure or a returned text. Adapter names
 * in the conflict texts come from the session, so they depend on the adapters it knows from its
 * search.
 */
#include "site_search.h"

#include "address_text.h"
#include "command.h"
#include "new_address_check.h"
#include "output.h"
#include "record_text.h"
#include "text_encoding.h"

#include <algorithm>

namespace tessaro::cli {

SearchResult SearchSite(CliSession& session, const SearchOptions& options) {
  SearchResult result = session.Search(options);
  for (const MacConflict& conflict : result.Conflicts) {
    Note("warning: " + ConflictText(conflict, session));
  }
  NoteRepliesNotKept(result);
  return result;
}

void NoteRepliesNotKept(const SearchResult& result) {
  if (result.RepliesNotKept > 0) {
    Note("warning: " + std::to_string(result.RepliesNotKept) +
         " replies from further MACs were not kept: a search keeps " + std::to_string(MaxControllersKept) +
         " controllers (a flood of replies on this network?)");
  }
}

std::vector<std::optional<std::string>> HostsHoldingNewIps(const SearchResult& search,
                                                           std::span<const std::optional<DiscoveryPacket>> changes) {
  std::vector<AddressToProbe> asked;
  // Keeps verdicts tied to their changes when some are skipped: if changes 0 and 3 are asked
  // about, askedFor is {0, 3} and the verdict at k = 1 belongs to holders[3].
  std::vector<std::size_t> askedFor; // the change of each address asked
  for (std::size_t i = 0; i < changes.size(); ++i) {
    if (!changes[i]) {
      continue;
    }
    const NetworkSettings planned = ReadNetworkSettings(*changes[i]);
    const FoundController* now = search.Find(MacOf(*changes[i]));
    // Nothing to ask when the change leaves the controller on DHCP, the search did not find it, or
    // it already has this IP address.
    if (planned.Dhcp || now == nullptr || ReadNetworkSettings(now->Record).Ip == planned.Ip) {
      continue;
    }
    asked.push_back({planned.Ip, now->HeardThrough});
    askedFor.push_back(i);
  }
  std::vector<std::optional<std::string>> holders(changes.size());
  // One verdict comes back per address, in the order asked, so k indexes verdicts, asked and
  // askedFor alike. With nothing asked there are no verdicts, and the loop below, front()
  // included, is not entered.
  const std::vector<NewAddressVerdict> verdicts =
      AskSegmentAbout(asked, [&search](const MacAddress& mac) { return search.Find(mac) != nullptr; });
  std::string unchecked;
  for (std::size_t k = 0; k < verdicts.size(); ++k) {
    const NewAddressVerdict& verdict = verdicts[k];
    const std::string address = Utf8(FormatIpv4(asked[k].Address));
    switch (verdict.Result) {
    case NewAddressVerdict::Verdict::Free:
      break;
    // Does not refuse the change: its entry in holders stays empty, and the address goes into the
    // one note after the loop.
    case NewAddressVerdict::Verdict::NotAsked:
      AppendListed(unchecked, address);
      break;
    // AskSegmentAbout gives this verdict to all the addresses or to none, so it is met at k = 0.
    // Returning here therefore drops no other refusal and no pending note.
    case NewAddressVerdict::Verdict::AnswersForAll:
      // Said once, not once per address.
      holders[askedFor.front()] = address + ": host " + Utf8(FormatMac(verdict.By)) + " on " +
                                  AdapterText(verdict.AskedThrough) + " answers for every address asked (" +
                                  std::to_string(verdicts.size()) + " of them): a router with proxy ARP?";
      return holders;
    case NewAddressVerdict::Verdict::HeldByHost:
      holders[askedFor[k]] = address + ": another host answers for it on " + AdapterText(verdict.AskedThrough) +
                             " (MAC " + Utf8(FormatMac(verdict.By)) + ")";
      break;
    case NewAddressVerdict::Verdict::Unchecked:
      // A zero MAC means that not even an older answer is known; otherwise the message names the
      // host that gave it.
      holders[askedFor[k]] = verdict.By == MacAddress{}
                                 ? address + ": whether another host holds it could not be checked (this PC could "
                                             "not ask or read its neighbour table)"
                                 : address +
                                       ": whether another host holds it could not be checked: this PC knows "
                                       "only an older answer, from MAC " +
                                       Utf8(FormatMac(verdict.By));
      break;
    }
  }
  if (!unchecked.empty()) {
    Note("note: whether another host holds " + unchecked +
         " could not be checked: it is in the subnet of no adapter of this PC that reaches its controller");
  }
  return holders;
}

// Throws instead of returning a text, which ends the command's work. Call it before the first set
// request, since the message says that nothing was sent.
void RefuseUnlessAllKept(const SearchResult& result) {
  if (result.RepliesNotKept > 0) {
    throw CommandFailure(ExitNotAllKept, "the search did not keep every controller, so a change cannot be held "
                                         "against all of them; nothing was sent");
  }
}

namespace {

// One of the two records and where it was heard.
std::string DeviceText(const FoundController& device, const CliSession& session) {
  std::string text = SettingsSummary(device.Record) + " info " + Quoted(InfoText(device.Record));
  std::string where;
  for (const unsigned index : device.HeardThrough) {
    // An index the session does not know is left out; when none is known, the text has no "heard
    // through" part at all.
    if (const Adapter* adapter = session.KnownAdapter(index)) {
      AppendListed(where, AdapterText(*adapter));
    }
  }
  if (!where.empty()) {
    text += " heard through ";
    text += where;
  }
  return text;
}

} // namespace

std::string ConflictText(const MacConflict& conflict, const CliSession& session, bool named) {
  std::string text = named ? MacText(conflict.First.Record) + " " : std::string();
  text += "answered with two different records (two devices with one MAC?): ";
  text += DeviceText(conflict.First, session);
  text += "; ";
  text += DeviceText(conflict.Second, session);
  return text;
}

// An empty result means that no conflict is listed for this MAC. Otherwise the whole conflict text
// comes first, so the reader can tell the two devices apart.
std::optional<std::string> TwinMacRefusal(const MacAddress& mac, const std::vector<MacConflict>& conflicts,
                                          const CliSession& session) {
  const MacConflict* conflict = ConflictOf(conflicts, mac);
  if (conflict == nullptr) {
    return std::nullopt;
  }
  return ConflictText(*conflict, session) + "; a set request to it would reach both, so it is not set";
}

} // namespace tessaro::cli
