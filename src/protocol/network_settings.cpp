#include "network_settings.h"

#include "address_text.h"

#include <algorithm>
#include <initializer_list>

namespace tessaro {
namespace {

// Addresses no host can have: "this network" (0.x.x.x), loopback, and
// multicast, reserved and limited broadcast (224.0.0.0 and above).
bool IsSpecialAddress(std::uint32_t address) {
  const std::uint32_t first = address >> 24;
  return first == 0 || first == 127 || first >= 224;
}

bool FieldEquals(const DiscoveryPacket& a, const DiscoveryPacket& b, std::size_t offset, std::size_t size) {
  const auto at = [offset](const DiscoveryPacket& p) { return p.begin() + static_cast<std::ptrdiff_t>(offset); };
  return std::equal(at(a), at(a) + static_cast<std::ptrdiff_t>(size), at(b));
}

// True when another controller found holds `address` in one of the fields.
bool HeldByAnother(std::uint32_t address, const std::optional<OtherControllers>& others,
                   std::initializer_list<std::size_t> offsets) {
  if (!others) {
    return false;
  }
  return std::ranges::any_of(others->Found, [&](const DiscoveryPacket& record) {
    return !std::ranges::equal(MacBytes(record), others->OwnMac) &&
           std::ranges::any_of(offsets, [&](std::size_t offset) { return LoadIpv4(record, offset) == address; });
  });
}

std::optional<SettingsField> FirstInvalidStaticField(const NetworkSettingsText& settings,
                                                     const std::optional<OtherControllers>& others) {
  if (!IsValidIpText(settings.Ip)) {
    return SettingsField::Ip;
  }
  const std::uint32_t ip = IpTextToValue(settings.Ip);
  const bool maskValid = IsValidIpText(settings.Mask) && IsContiguousMask(IpTextToValue(settings.Mask)) &&
                         IpTextToValue(settings.Mask) != 0xFFFFFFFF;
  const std::uint32_t mask = IpTextToValue(settings.Mask);
  // The network and broadcast address are held against a usable mask only;
  // an unusable mask is warned about next.
  if (IsSpecialAddress(ip) || (maskValid && IsNetworkOrBroadcast(ip, mask)) ||
      HeldByAnother(ip, others, {IpOffset, GatewayOffset, PJLinkOffset})) {
    return SettingsField::Ip;
  }
  if (!maskValid) {
    return SettingsField::Mask;
  }
  if (!IsValidIpText(settings.Gateway)) {
    return SettingsField::Gateway;
  }
  const std::uint32_t gateway = IpTextToValue(settings.Gateway);
  if (gateway != 0 && ((gateway & mask) != (ip & mask) || gateway == ip || IsNetworkOrBroadcast(gateway, mask))) {
    return SettingsField::Gateway;
  }
  return std::nullopt;
}

} // namespace

bool IsContiguousMask(std::uint32_t mask) {
  const std::uint32_t hosts = ~mask;
  return mask != 0 && (hosts & (hosts + 1)) == 0;
}

bool IsNetworkOrBroadcast(std::uint32_t address, std::uint32_t mask) {
  const std::uint32_t hosts = ~mask;
  return hosts >= 3 && ((address & hosts) == 0 || (address & hosts) == hosts);
}

std::optional<SettingsField> FirstInvalidField(const NetworkSettingsText& settings,
                                               const std::optional<OtherControllers>& others) {
  if (!settings.Dhcp) {
    if (const auto field = FirstInvalidStaticField(settings, others)) {
      return field;
    }
  }
  if (!IsValidIpText(settings.PJLink)) {
    return SettingsField::PJLink;
  }
  const std::uint32_t pjlink = IpTextToValue(settings.PJLink);
  if (pjlink == 0) {
    return std::nullopt; // no projector
  }
  const bool ownIp = !settings.Dhcp && pjlink == IpTextToValue(settings.Ip);
  if (IsSpecialAddress(pjlink) || ownIp || HeldByAnother(pjlink, others, {IpOffset})) {
    return SettingsField::PJLink;
  }
  return std::nullopt;
}

void WriteNetworkSettings(DiscoveryPacket& record, const NetworkSettingsText& settings) {
  record[DhcpOffset] = settings.Dhcp ? 1 : 0;
  StoreIpv4(record, PJLinkOffset, IpTextToValue(settings.PJLink));
  if (!settings.Dhcp) {
    StoreIpv4(record, IpOffset, IpTextToValue(settings.Ip));
    StoreIpv4(record, MaskOffset, IpTextToValue(settings.Mask));
    StoreIpv4(record, GatewayOffset, IpTextToValue(settings.Gateway));
  }
}

NetworkSettingsText CurrentSettings(const DiscoveryPacket& record) {
  return {
      record[DhcpOffset] != 0,
      FormatIpv4(Ipv4Bytes(record, IpOffset)),
      FormatIpv4(Ipv4Bytes(record, MaskOffset)),
      FormatIpv4(Ipv4Bytes(record, GatewayOffset)),
      FormatIpv4(Ipv4Bytes(record, PJLinkOffset)),
  };
}

bool HoldsSentSettings(const DiscoveryPacket& reply, const DiscoveryPacket& sent) {
  const bool staticFieldsMatch = sent[DhcpOffset] != 0 || FieldEquals(reply, sent, IpOffset, 3 * Ipv4Size);
  return staticFieldsMatch && reply[DhcpOffset] == sent[DhcpOffset] && FieldEquals(reply, sent, PJLinkOffset, Ipv4Size);
}

} // namespace tessaro
