#pragma once

// A controller's network settings: read from and written into its record in
// one place, as numbers, and held to the one rule that the dialog and the
// command line share. Texts are parsed once, where the user gives them.

#include "discovery_packet.h"
#include "found_controller.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tessaro {

// Addresses as values, bits 31..24 the first octet.
struct NetworkSettings {
  bool Dhcp = false;
  std::uint32_t Ip = 0;
  std::uint32_t Mask = 0;
  std::uint32_t Gateway = 0;
  std::uint32_t PJLink = 0;

  bool operator==(const NetworkSettings&) const = default;
};

// The settings as the user gives them.
struct NetworkSettingsText {
  bool Dhcp = false;
  std::u16string Ip;
  std::u16string Mask;
  std::u16string Gateway;
  std::u16string PJLink;
};

// In the order they are checked.
enum class SettingsField { Ip, Mask, Gateway, PJLink };
inline constexpr std::array<SettingsField, 4> SettingsFields = {SettingsField::Ip, SettingsField::Mask,
                                                                SettingsField::Gateway, SettingsField::PJLink};

// One field of anything that holds the four by name: the values, the texts,
// a plan's cells.
template <class Fields> auto& FieldOf(Fields& fields, SettingsField field) {
  switch (field) {
  case SettingsField::Ip:
    return fields.Ip;
  case SettingsField::Mask:
    return fields.Mask;
  case SettingsField::Gateway:
    return fields.Gateway;
  case SettingsField::PJLink:
    break;
  }
  return fields.PJLink;
}
// Not of a temporary: the field would go with it.
template <class Fields> void FieldOf(const Fields&& fields, SettingsField field) = delete;

// The controllers of the same search, which settings must not clash with;
// records with the edited controller's MAC are not "other". Where it is known
// through which adapters of this PC each was heard (interface indexes), two
// controllers heard through no common adapter stand on different segments
// and clash with nothing of each other's; and the edited controller's IP must
// not be the address of an adapter it is reached through.
class ClashIndex;
struct OtherControllers {
  std::span<const FoundController> Found;
  std::span<const std::uint8_t, MacSize> OwnMac;
  std::span<const unsigned> OwnHeardThrough = {};
  std::span<const std::uint32_t> OwnAdapterAddresses = {};
  const ClashIndex* Index = nullptr; // of Found, where a caller checks many rows against it
};

NetworkSettings ReadNetworkSettings(const DiscoveryPacket& record);

// Writes the DHCP byte (0 or 1), the PJLink address and, for static
// addressing, IP, mask and gateway; nothing else.
void WriteNetworkSettings(DiscoveryPacket& record, const NetworkSettings& settings);

// A search reply's record holding these settings, as the controller with this
// MAC would send it (no information text): a controller from a saved list.
DiscoveryPacket ReportedRecord(std::span<const std::uint8_t, MacSize> mac, const NetworkSettings& settings);

// Another controller found that holds `address` in a field where the rule
// below refuses it for `field`: IP, gateway or PJLink address for an IP
// address, IP address for a PJLink address; a mask or a gateway clashes with
// nothing.
struct Clash {
  SettingsField HeldAs;
  MacAddress By;
  bool ThisPc = false; // the address of this PC's adapter, not a controller's
};
std::optional<Clash> FindClash(SettingsField field, std::uint32_t address, const OtherControllers& others);

// The first field, in the order above, that would be written and is refused:
// its address would leave the controller unreachable (or drive no projector),
// or it clashes with another controller found. With DHCP only the PJLink
// address is written, so only it is checked.
//   IP: not 0.x.x.x, 127.x.x.x or 224.0.0.0 and above, and not the subnet's
//       network or broadcast address when the subnet has room for them (/30
//       or shorter); not another controller's IP, gateway or PJLink address.
//   Mask: one-bits contiguous from the left, at least one, not all 32.
//   Gateway: 0.0.0.0 (none), or an address of the IP's subnet other than the
//       IP itself and the subnet's network and broadcast address.
//   PJLink: 0.0.0.0 (none), or a unicast address outside 0.x.x.x and
//       127.x.x.x that is neither the controller's own static IP nor another
//       controller's IP. Two controllers may share a gateway or a projector.
std::optional<SettingsField> FirstInvalidField(const NetworkSettings& settings,
                                               const std::optional<OtherControllers>& others = std::nullopt);

// Why the rule above refuses a field's value, leaving out clashes with other
// controllers (Clash is only the cause the rule gives with them).
enum class Breach {
  ThisNetwork,    // 0.x.x.x
  Loopback,       // 127.x.x.x
  NotUnicast,     // 224.0.0.0 and above
  NetworkAddress, // the subnet's first address
  BroadcastAddress,
  NoMask,       // 0.0.0.0
  NoHosts,      // 255.255.255.255
  MaskWithGaps, // one-bits not contiguous from the left
  OutsideSubnet,
  OwnIp, // a gateway or projector at the controller's own IP
  Clash,
};
std::optional<Breach> WhyRefused(SettingsField field, const NetworkSettings& settings);

// The texts parsed, and the first written field, in order, whose text is not
// an address or whose value the rule above refuses; when only the clash
// refuses it, the controller it clashes with.
struct SettingsCheck {
  NetworkSettings Values;
  std::optional<SettingsField> Invalid;
  std::optional<Clash> ClashWith;
};
SettingsCheck CheckSettingsText(const NetworkSettingsText& texts,
                                const std::optional<OtherControllers>& others = std::nullopt);

// The settings as the dialog shows them.
NetworkSettingsText SettingsText(const NetworkSettings& settings);

// A mask whose one-bits run unbroken from the left (0.0.0.0 is none).
bool IsContiguousMask(std::uint32_t mask);

// The subnet's own network or broadcast address: a subnet of /30 or shorter
// reserves its first and last address; /31 and /32 have no room for that.
bool IsNetworkOrBroadcast(std::uint32_t address, std::uint32_t mask);

// True when a controller's reply holds the settings of the record that was
// sent: DHCP byte and PJLink address, and for static addressing also IP,
// mask and gateway.
bool HoldsSentSettings(const DiscoveryPacket& reply, const DiscoveryPacket& sent);

// What a datagram says of a set request for `sent` that went out through the
// adapters `through` (interface indexes; none: through every adapter, or the
// routing table's way, as where the controller was heard is unknown).
// `adapter` is where the datagram came in, 0 when unknown.
enum class SetAnswer {
  None,          // not a set reply of that controller from where the request went
  Confirms,      // holds the settings that were sent
  OtherSettings, // that controller's set reply, with other settings
};
SetAnswer AnswerToSet(const DiscoveryPacket& reply, unsigned adapter, const DiscoveryPacket& sent,
                      std::span<const unsigned> through);

} // namespace tessaro
