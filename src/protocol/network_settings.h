#pragma once

// A controller's network settings as the user gives them (texts), checked and
// written into its record the one way the dialog and the command line share.

#include "discovery_packet.h"

#include <optional>
#include <string>

namespace tessaro {

struct NetworkSettingsText {
  bool Dhcp = false;
  std::u16string Ip;
  std::u16string Mask;
  std::u16string Gateway;
  std::u16string PJLink;
};

// In the order they are checked.
enum class SettingsField { Ip, Mask, Gateway, PJLink };

// The first field whose text would be written and is not a valid address:
// with DHCP only the PJLink address is written, so only it is checked.
std::optional<SettingsField> FirstInvalidField(const NetworkSettingsText& settings);

// The warning for a field, in UTF-8.
const char* FieldWarning(SettingsField field);

// Writes the DHCP byte (0 or 1), the PJLink address and, for static
// addressing, IP, mask and gateway, most significant byte first; nothing else.
// Only for settings that FirstInvalidField passed.
void WriteNetworkSettings(DiscoveryPacket& record, const NetworkSettingsText& settings);

// The settings a record holds now, as texts.
NetworkSettingsText CurrentSettings(const DiscoveryPacket& record);

} // namespace tessaro
