/*
 * Turns a record into the texts of one list row. The cells follow the order of DeviceColumns, so a
 * column moved in one must move in the other.
 */
#include "device_row.h"

#include "address_text.h"

#include <algorithm>

namespace tessaro {

const std::array<DeviceColumn, DeviceColumnCount> DeviceColumns = {{
    {u"No", 30},
    {u"MAC Address", 120},
    {u"IP Address", 110},
    {u"Subnet Mask", 110},
    {u"Gateway", 110},
    {u"DHCP", 40},
    {u"PJLink IP Address", 110},
    {u"Information", 110},
}};

DeviceRow MakeDeviceRow(int index, const DiscoveryPacket& record) {
  std::u16string info = FormatInfoText(InfoBytes(record));
  // The list shows a cell only up to its first zero character.
  info.resize(std::min(info.find(u'\0'), info.size()));
  // Decimal digits are ASCII, so widening each char keeps it; index 0 is shown as "1".
  std::u16string number;
  for (char c : std::to_string(index + 1)) {
    number += static_cast<char16_t>(c);
  }
  // Any nonzero DHCP byte counts as on; off is shown as a single space.
  return {
      number,
      FormatMac(MacBytes(record)),
      FormatIpv4(Ipv4Bytes(record, IpOffset)),
      FormatIpv4(Ipv4Bytes(record, MaskOffset)),
      FormatIpv4(Ipv4Bytes(record, GatewayOffset)),
      record[DhcpOffset] != 0 ? u"Yes" : u" ",
      FormatIpv4(Ipv4Bytes(record, PJLinkOffset)),
      info,
  };
}

} // namespace tessaro
