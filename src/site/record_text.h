#pragma once

// Controllers' records as the command line's messages and results write
// them.

#include "discovery_packet.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessaro {

// A value quoted for a message, its control characters escaped:
// "192.168.001.010".
std::string Quoted(const std::string& text);

// Appends an item to a list, after the separator unless it is the first.
//
// Where the site's texts are built with a literal before a string made on
// the spot ("\"" + text, ", " + item), they append instead: GCC 12 at -O3,
// the Windows build's, warns falsely (-Wrestrict) on those, and warnings are
// errors. Quoted, ReadError::Text and the settings' faults do so too.
void AppendListed(std::string& list, std::string_view item, std::string_view separator = ", ");

std::string MacText(const DiscoveryPacket& record);

// The information text of a record, with control characters made visible.
std::string InfoText(const DiscoveryPacket& record);

// The settings a record holds, for a message.
std::string SettingsSummary(const DiscoveryPacket& record);

// A record's settings by name, as dry runs and diff write them: dhcp (yes or
// no), ip, mask, gateway, pjlink.
using NamedFields = std::vector<std::pair<std::string, std::string>>;
NamedFields NamedSettings(const DiscoveryPacket& record);

// A line "PREFIX NAME: OLD -> NEW" for each field, by position, that differs.
std::string FieldChanges(const std::string& prefix, const NamedFields& was, const NamedFields& is);

} // namespace tessaro
