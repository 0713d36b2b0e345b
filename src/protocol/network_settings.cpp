/*
 * Checks a controller's network settings field by field and moves them to and from the 64-byte
 * record. Refused holds the rules, which FirstInvalidField, CheckSettingsText and WhyRefused all
 * ask; for a clash it turns to FindClash, which looks among the other controllers and this PC's
 * own adapters. With DHCP on, the PJLink address is the one address that is checked as a whole,
 * written and compared. AnswerToSet judges a reply against the request that was sent.
 */
#include "network_settings.h"

#include "clash_index.h"

#include "address_text.h"

#include <algorithm>
#include <array>

namespace tessaro {
namespace {

// What keeps an address from being a host's: "this network" (0.x.x.x),
// loopback, and multicast, reserved and limited broadcast (224.0.0.0 and up).
std::optional<Breach> SpecialAddress(std::uint32_t address) {
  const std::uint32_t first = address >> 24;
  if (first == 0) {
    return Breach::ThisNetwork;
  }
  if (first == 127) {
    return Breach::Loopback;
  }
  return first >= 224 ? std::optional(Breach::NotUnicast) : std::nullopt;
}

// All ones counts as contiguous but leaves no host bits, so it is shut out separately.
bool UsableMask(std::uint32_t mask) { return IsContiguousMask(mask) && mask != 0xFFFFFFFF; }

std::optional<Breach> NetworkOrBroadcast(std::uint32_t address, std::uint32_t mask) {
  if (!IsNetworkOrBroadcast(address, mask)) {
    return std::nullopt;
  }
  return (address & ~mask) == 0 ? Breach::NetworkAddress : Breach::BroadcastAddress;
}

bool HeldByAnother(SettingsField field, std::uint32_t address, const std::optional<OtherControllers>& others) {
  return others && FindClash(field, address, *others).has_value();
}

bool Written(SettingsField field, bool dhcp) { return !dhcp || field == SettingsField::PJLink; }

// Why the rule refuses the field, if it does; the fields before it passed.
std::optional<Breach> Refused(SettingsField field, const NetworkSettings& s,
                              const std::optional<OtherControllers>& others) {
  std::optional<Breach> breach;
  // The IP and PJLink cases break to reach the clash test below; mask and gateway return at once,
  // as FindClash knows no clash for them.
  switch (field) {
  case SettingsField::Ip:
    // The network and broadcast address are held against a usable mask only;
    // an unusable mask is warned about next.
    breach = SpecialAddress(s.Ip);
    if (!breach && UsableMask(s.Mask)) {
      breach = NetworkOrBroadcast(s.Ip, s.Mask);
    }
    break;
  case SettingsField::Mask:
    // 0 and all ones come before the gap test, which would call the first a mask with gaps and let
    // the second pass.
    if (s.Mask == 0) {
      return Breach::NoMask;
    }
    if (s.Mask == 0xFFFFFFFF) {
      return Breach::NoHosts;
    }
    return IsContiguousMask(s.Mask) ? std::nullopt : std::optional(Breach::MaskWithGaps);
  case SettingsField::Gateway:
    if (s.Gateway == 0) {
      return std::nullopt;
    }
    if ((s.Gateway & s.Mask) != (s.Ip & s.Mask)) {
      return Breach::OutsideSubnet;
    }
    return s.Gateway == s.Ip ? std::optional(Breach::OwnIp) : NetworkOrBroadcast(s.Gateway, s.Mask);
  case SettingsField::PJLink:
    if (s.PJLink == 0) {
      return std::nullopt;
    }
    breach = SpecialAddress(s.PJLink);
    // Under DHCP the IP given here is not written, so being equal to it is no breach.
    if (!breach && !s.Dhcp && s.PJLink == s.Ip) {
      breach = Breach::OwnIp;
    }
    break;
  }
  // Asked last, so an address wrong in itself gets that reason and costs no search.
  if (!breach && HeldByAnother(field, FieldOf(s, field), others)) {
    breach = Breach::Clash;
  }
  return breach;
}

} // namespace

NetworkSettings ReadNetworkSettings(const DiscoveryPacket& record) {
  return {record[DhcpOffset] != 0, LoadIpv4(record, IpOffset), LoadIpv4(record, MaskOffset),
          LoadIpv4(record, GatewayOffset), LoadIpv4(record, PJLinkOffset)};
}

void WriteNetworkSettings(DiscoveryPacket& record, const NetworkSettings& settings) {
  record[DhcpOffset] = settings.Dhcp ? 1 : 0;
  StoreIpv4(record, PJLinkOffset, settings.PJLink);
  // With DHCP on, the record keeps the static addresses it already had.
  if (!settings.Dhcp) {
    StoreIpv4(record, IpOffset, settings.Ip);
    StoreIpv4(record, MaskOffset, settings.Mask);
    StoreIpv4(record, GatewayOffset, settings.Gateway);
  }
}

DiscoveryPacket ReportedRecord(std::span<const std::uint8_t, MacSize> mac, const NetworkSettings& settings) {
  // What is not set below stays zero, the information text included.
  DiscoveryPacket record{};
  std::ranges::copy(PacketSignature, record.begin());
  record[DirectionOffset] = DirReply;
  record[CommandOffset] = CmdSearch;
  std::ranges::copy(mac, record.begin() + MacOffset);
  // A controller on DHCP reports the addresses it was given, too.
  WriteNetworkSettings(record, {false, settings.Ip, settings.Mask, settings.Gateway, settings.PJLink});
  // The write above ran with DHCP off, as otherwise it would skip the IP, mask and gateway; now
  // the real flag goes in.
  record[DhcpOffset] = settings.Dhcp ? 1 : 0;
  return record;
}

// An IP clashes with another controller's IP, gateway or PJLink address, but a PJLink address only
// with another's IP, so two controllers may share one. The index and the scan must give the same
// answer, which needs an index built from this same Found list.
std::optional<Clash> FindClash(SettingsField field, std::uint32_t address, const OtherControllers& others) {
  if (field != SettingsField::Ip && field != SettingsField::PJLink) {
    return std::nullopt;
  }
  static constexpr std::array<SettingsField, 3> HeldAgainstIp = {SettingsField::Ip, SettingsField::Gateway,
                                                                 SettingsField::PJLink};
  static constexpr std::array<SettingsField, 1> HeldAgainstPJLink = {SettingsField::Ip};
  const std::span<const SettingsField> heldAs =
      field == SettingsField::Ip ? std::span<const SettingsField>(HeldAgainstIp) : HeldAgainstPJLink;
  // This PC's own addresses come first. Such a clash has no controller behind it, so its MAC is
  // zero and the flag is set.
  if (field == SettingsField::Ip && std::ranges::count(others.OwnAdapterAddresses, address) > 0) {
    return Clash{SettingsField::Ip, MacAddress{}, true};
  }
  // Whether record i is another controller, on this one's segment: one whose
  // address, held in a field of heldAs, clashes.
  const auto clashes = [&](std::size_t i) {
    return !std::ranges::equal(MacBytes(others.Found[i].Record), others.OwnMac) &&
           OnOneSegment(others.Found[i].HeardThrough, others.OwnHeardThrough);
  };
  if (others.Index != nullptr) {
    // The first clashing holder in each field; of those, the earliest record
    // (and within it the field that comes first), as the scan below finds.
    std::optional<std::pair<std::size_t, SettingsField>> first;
    for (const SettingsField held : heldAs) {
      for (const std::size_t i : others.Index->HoldersOf(address, held)) {
        // Holders ascend, so from here on none in this list can come earlier than the best so far.
        // If all clash, IP holders 4 and 9 give 4, then gateway holders 2 and 7 replace it with 2.
        // At an equal index the field tried first stays.
        if (first && i >= first->first) {
          break;
        }
        if (clashes(i)) {
          first.emplace(i, held);
          break;
        }
      }
    }
    return first ? std::optional(Clash{first->second, MacOf(others.Found[first->first].Record)}) : std::nullopt;
  }
  for (std::size_t i = 0; i < others.Found.size(); ++i) {
    const NetworkSettings other = ReadNetworkSettings(others.Found[i].Record);
    for (const SettingsField held : heldAs) {
      // The address is compared first, so the MAC and segment tests run only for actual holders.
      if (FieldOf(other, held) == address && clashes(i)) {
        return Clash{held, MacOf(others.Found[i].Record)};
      }
    }
  }
  return std::nullopt;
}

bool IsContiguousMask(std::uint32_t mask) {
  const std::uint32_t hosts = ~mask;
  return mask != 0 && (hosts & (hosts + 1)) == 0;
}

bool IsNetworkOrBroadcast(std::uint32_t address, std::uint32_t mask) {
  const std::uint32_t hosts = ~mask;
  return hosts >= 3 && ((address & hosts) == 0 || (address & hosts) == hosts);
}

std::optional<SettingsField> FirstInvalidField(const NetworkSettings& settings,
                                               const std::optional<OtherControllers>& others) {
  for (const SettingsField field : SettingsFields) {
    if (Written(field, settings.Dhcp) && Refused(field, settings, others).has_value()) {
      return field;
    }
  }
  return std::nullopt;
}

SettingsCheck CheckSettingsText(const NetworkSettingsText& texts, const std::optional<OtherControllers>& others) {
  SettingsCheck check;
  check.Values.Dhcp = texts.Dhcp;
  std::array<bool, SettingsFields.size()> parsed{};
  // Every text is parsed before any field is judged, since a rule may read other fields, as the
  // gateway's reads IP and mask.
  for (const SettingsField field : SettingsFields) {
    const auto value = ParseIpv4Text(FieldOf(texts, field));
    parsed[static_cast<std::size_t>(field)] = value.has_value();
    // A mask that is no address is no usable mask either: 0.
    FieldOf(check.Values, field) = value.value_or(0);
  }
  // Field by field, so that the first field that fails either way is named.
  for (const SettingsField field : SettingsFields) {
    // A failed parse must count by itself: Refused would accept the 0 standing in for a gateway or
    // PJLink text.
    if (Written(field, texts.Dhcp) &&
        (!parsed[static_cast<std::size_t>(field)] || Refused(field, check.Values, others))) {
      check.Invalid = field;
      if (parsed[static_cast<std::size_t>(field)] && Refused(field, check.Values, others) == Breach::Clash) {
        // Breach::Clash arises only when others were given, so they can be dereferenced here.
        check.ClashWith = FindClash(field, FieldOf(check.Values, field), *others);
      }
      break;
    }
  }
  return check;
}

std::optional<Breach> WhyRefused(SettingsField field, const NetworkSettings& settings) {
  // Without others, Breach::Clash cannot come back. DHCP does not exempt a field here, as Written
  // is not asked.
  return Refused(field, settings, std::nullopt);
}

NetworkSettingsText SettingsText(const NetworkSettings& settings) {
  return {settings.Dhcp, FormatIpv4(settings.Ip), FormatIpv4(settings.Mask), FormatIpv4(settings.Gateway),
          FormatIpv4(settings.PJLink)};
}

bool HoldsSentSettings(const DiscoveryPacket& reply, const DiscoveryPacket& sent) {
  const NetworkSettings got = ReadNetworkSettings(reply);
  const NetworkSettings wanted = ReadNetworkSettings(sent);
  // When DHCP was asked for, the controller may report any addresses, so these three are not
  // compared.
  const bool staticFieldsMatch =
      wanted.Dhcp || (got.Ip == wanted.Ip && got.Mask == wanted.Mask && got.Gateway == wanted.Gateway);
  return staticFieldsMatch && got.Dhcp == wanted.Dhcp && got.PJLink == wanted.PJLink;
}

SetAnswer AnswerToSet(const DiscoveryPacket& reply, unsigned adapter, const DiscoveryPacket& sent,
                      std::span<const unsigned> through) {
  // A device with this MAC behind another adapter did not take the request.
  if (!FromWhereHeard(through, adapter) || ClassifyPacket(reply) != PacketKind::SetReply ||
      MacOf(reply) != MacOf(sent)) {
    return SetAnswer::None;
  }
  // Only a set reply with the right MAC from the right place gets here, so OtherSettings means
  // that the controller answered with values other than those sent.
  return HoldsSentSettings(reply, sent) ? SetAnswer::Confirms : SetAnswer::OtherSettings;
}

} // namespace tessaro
