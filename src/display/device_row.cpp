/*
 * Builds the texts of one list row from a discovery record. Cells are filled by position, so they
 * and the captions must both keep the order of DeviceColumnIndex.
 */
#include "device_row.h"

#include "address_text.h"
#include "controller_store.h"
#include "network_settings.h"

#include <algorithm>
#include <utility>

namespace tessaro {

const std::array<const char16_t*, DeviceColumnCount> DeviceColumnCaptions = {
    u"No", u"MAC Address", u"IP Address", u"Subnet Mask", u"Gateway", u"DHCP", u"PJLink IP Address", u"Information",
};

const char16_t* const AdapterCaption = u"Adapter";

DeviceRow MakeDeviceRow(int index, const DiscoveryPacket& record) {
  std::u16string number;
  // Digits are ASCII, so each char widens to one UTF-16 unit; index 0 shows as 1.
  for (char c : std::to_string(index + 1)) {
    number += static_cast<char16_t>(c);
  }
  NetworkSettingsText settings = SettingsText(ReadNetworkSettings(record));
  return {
      number,
      FormatMac(MacBytes(record)),
      std::move(settings.Ip),
      std::move(settings.Mask),
      std::move(settings.Gateway),
      std::u16string(settings.Dhcp ? DhcpCellOn : DhcpCellOff),
      std::move(settings.PJLink),
      ShownInfoText(record),
  };
}

} // namespace tessaro
