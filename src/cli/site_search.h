#pragma once

// A search of the whole site for a command, and what two devices that answer
// for one MAC mean for it.

#include "cli_session.h"
#include "site_plan.h"

#include <optional>
#include <string>
#include <vector>

namespace tessaro::cli {

// Searches with the command's options; warns on standard error about every
// MAC that answered with two different records, and about replies not kept.
SearchResult SearchSite(CliSession& session, const SearchOptions& options);

// Warns on standard error when a search kept only MaxControllersKept
// controllers.
void NoteRepliesNotKept(const SearchResult& result);

// Refuses (exit 9) to write settings after a search that did not keep every
// controller: what they hold could not be held against the change.
void RefuseUnlessAllKept(const SearchResult& result);

// Asks the segment at once for every new static IP address that a change
// gives its controller (none: no change). Per change, when a host that is
// no controller found answers for its new address, or whether one does could
// not be checked, why that refuses it (the address, the adapter asked, the
// MAC); one host that answers for every one of many addresses asked (a
// router with proxy ARP) is named once, at the first. Addresses that no adapter of this PC can ask are noted on
// standard error.
std::vector<std::optional<std::string>> HostsHoldingNewIps(const SearchResult& search,
                                                           std::span<const std::optional<DiscoveryPacket>> changes);

// The two records that one MAC answered with and where each was heard, for
// a message; `named`: the MAC first.
std::string ConflictText(const MacConflict& conflict, const CliSession& session, bool named = true);

// Why a controller may not be set: its MAC answered with two different
// records, so its set request would reach both devices.
std::optional<std::string> TwinMacRefusal(const MacAddress& mac, const std::vector<MacConflict>& conflicts,
                                          const CliSession& session);

} // namespace tessaro::cli
