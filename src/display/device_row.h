#pragma once

// The texts of one row of the device list, shared by the window and the
// command line so both show a controller the same way.

#include "discovery_packet.h"

#include <array>
#include <string>
#include <string_view>

namespace tessaro {

// The list's columns, in order.
enum DeviceColumnIndex : int {
  NoColumn,
  MacColumn,
  IpColumn,
  MaskColumn,
  GatewayColumn,
  DhcpColumn,
  PjlinkColumn,
  InfoColumn,
};

constexpr int DeviceColumnCount = InfoColumn + 1;

extern const std::array<const char16_t*, DeviceColumnCount> DeviceColumnCaptions;

// The caption of a column of the adapters a controller answered through,
// where a list has one.
extern const char16_t* const AdapterCaption;

// The DHCP cell of a controller on DHCP, and of one that is not.
inline constexpr std::u16string_view DhcpCellOn = u"Yes";
inline constexpr std::u16string_view DhcpCellOff = u" ";

// No, MAC, IP, mask, gateway, DHCP (DhcpCellOn or DhcpCellOff), PJLink,
// information up to its first zero character.
using DeviceRow = std::array<std::u16string, DeviceColumnCount>;

DeviceRow MakeDeviceRow(int index, const DiscoveryPacket& record);

} // namespace tessaro
