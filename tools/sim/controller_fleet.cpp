/*
 * Plays a group of controllers in memory: the constructor builds one record for each, and
 * HandleRequest turns a request datagram into the replies they would give, which the caller has to
 * send. Settings, departures, the search count and the next pool address persist between calls, so
 * the order of requests affects later replies. Lists of MACs in the options select which
 * controllers misbehave and how. The junk generator is independent of this state.
 */
#include "controller_fleet.h"

#include "network_settings.h"

#include <algorithm>
#include <string_view>

namespace tessaro::sim {
namespace {

// xorshift32: the same bytes for the same seed and controller, every run.
std::uint32_t NextRandom(std::uint32_t& state) {
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}

void CopyField(DiscoveryPacket& to, const DiscoveryPacket& from, std::size_t offset, std::size_t size) {
  std::copy_n(from.begin() + static_cast<std::ptrdiff_t>(offset), size,
              to.begin() + static_cast<std::ptrdiff_t>(offset));
}

bool Holds(const std::vector<std::array<std::uint8_t, 6>>& macs, const DiscoveryPacket& packet) {
  return std::ranges::any_of(macs, [&](const auto& mac) { return std::ranges::equal(mac, MacBytes(packet)); });
}

// Takes the record by value, so the command is changed in the reply and not in the stored record.
DiscoveryPacket AsReply(DiscoveryPacket record, std::uint8_t command) {
  record[CommandOffset] = command;
  return record;
}

} // namespace

ControllerFleet::ControllerFleet(const FleetOptions& options)
    : left_(static_cast<std::size_t>(std::max(options.Count, 0)), false), options_(options) {
  for (int i = 0; i < options.Count; ++i) {
    // The prefix, then the controller's number (from 1) in the remaining bytes.
    std::array<std::uint8_t, MacSize> mac{};
    std::copy_n(options.MacPrefix.begin(), std::min(options.MacPrefix.size(), MacSize), mac.begin());
    auto number = static_cast<std::uint32_t>(i + 1);
    // Fills from the last byte backwards and stops at the prefix. With a two-byte prefix,
    // controller 258 gets 00 00 01 02 after it.
    for (std::size_t b = MacSize; b-- > options.MacPrefix.size();) {
      mac[b] = static_cast<std::uint8_t>(number);
      number >>= 8;
    }
    const auto index = static_cast<std::uint32_t>(i);
    const bool dhcp = options.DhcpEvery > 0 && (i + 1) % options.DhcpEvery == 0;
    DiscoveryPacket record =
        ReportedRecord(mac, {dhcp, options.IpBase + index, options.Mask, options.Gateway, options.PJLinkBase + index});
    std::copy_n(options.Info.begin(), std::min(options.Info.size(), InfoSize), record.begin() + InfoOffset);

    std::uint32_t state = options.Seed * 2654435761U + index + 1;
    // Xorshift never leaves zero: a zero state would make all the random bytes zero.
    if (state == 0) {
      state = 1;
    }
    record[51] = static_cast<std::uint8_t>(NextRandom(state));
    for (std::size_t b = 56; b < PacketSize; ++b) {
      record[b] = static_cast<std::uint8_t>(NextRandom(state));
    }
    records_.push_back(record);
  }
}

std::optional<std::size_t> ControllerFleet::FindByMac(const DiscoveryPacket& request) const {
  const auto mac = MacBytes(request);
  for (std::size_t i = 0; i < records_.size(); ++i) {
    if (std::ranges::equal(MacBytes(records_[i]), mac)) {
      return i;
    }
  }
  return std::nullopt;
}

std::vector<DiscoveryPacket> ControllerFleet::HandleRequest(const std::uint8_t* bytes, std::size_t length) {
  if (!IsDiscoveryPacket(bytes, length) || bytes[DirectionOffset] != DirRequest) {
    return {};
  }
  DiscoveryPacket request;
  std::copy_n(bytes, PacketSize, request.begin());

  if (request[CommandOffset] == CmdSearch) {
    std::vector<DiscoveryPacket> replies;
    ++searches_;
    for (std::size_t i = 0; i < records_.size(); ++i) {
      const DiscoveryPacket& record = records_[i];
      // Counting starts at 1 and the index at 0, so with EveryOtherSearch the first search is
      // answered by indexes 0, 2, 4 and the second by 1, 3, 5.
      if ((options_.EveryOtherSearch && (searches_ + i) % 2 != 1) || left_[i]) {
        continue;
      }
      replies.push_back(AsReply(record, CmdSearch));
      if (Holds(options_.ConflictMacs, record)) {
        DiscoveryPacket other = AsReply(record, CmdSearch);
        // The second reply has the same MAC but the address just past the fleet's initial range:
        // with six controllers, IpBase + 6.
        StoreIpv4(other, IpOffset, options_.IpBase + static_cast<std::uint32_t>(records_.size()));
        constexpr std::string_view OtherInfo = "other device";
        std::fill_n(other.begin() + InfoOffset, InfoSize, 0);
        std::ranges::copy(OtherInfo, other.begin() + InfoOffset);
        replies.push_back(other);
      }
      if (Holds(options_.StaleReplyMacs, record)) {
        replies.push_back(AsReply(record, CmdSetNetwork));
      }
    }
    return replies;
  }
  if (request[CommandOffset] != CmdSetNetwork) {
    return {};
  }
  const auto index = FindByMac(request);
  // A silent controller ignores the request and keeps its settings, whereas a mute one, further
  // down, stores them without answering.
  if (!index || Holds(options_.SilentMacs, request) || left_[*index]) {
    return {};
  }
  DiscoveryPacket& record = records_[*index];
  // Must be copied before the fields below are overwritten, because record refers to the stored
  // entry.
  const DiscoveryPacket old = AsReply(record, CmdSetNetwork);
  if (Holds(options_.KeepSettingsMacs, request)) {
    return {old};
  }
  CopyField(record, request, IpOffset, 3 * Ipv4Size + 1); // IP, mask, gateway, DHCP
  CopyField(record, request, PJLinkOffset, Ipv4Size);
  // With DHCP on, the requested address is replaced by the next one from the pool, so repeating
  // the request yields a different address.
  if (record[DhcpOffset] != 0) {
    StoreIpv4(record, IpOffset, nextPoolAddress_++);
  }
  // Returns the old settings first, then the new. A MAC listed here never reaches the leave and
  // mute checks below.
  if (Holds(options_.AnswerTwiceMacs, request)) {
    return {old, AsReply(record, CmdSetNetwork)};
  }
  // The new settings are stored, but from now on the controller answers neither searches nor set
  // requests, this one included.
  if (Holds(options_.LeaveMacs, request)) {
    left_[*index] = true;
  }
  if (Holds(options_.MuteMacs, request) || left_[*index]) {
    return {};
  }
  return {AsReply(record, CmdSetNetwork)};
}

// The number k alone picks the kind of damage, in a cycle of four, so a run can be repeated
// exactly.
std::vector<std::uint8_t> MakeJunkDatagram(std::uint64_t k, const DiscoveryPacket& sample) {
  std::vector<std::uint8_t> bytes(sample.begin(), sample.end());
  switch (k % 4) {
  case 0:
    // Sizes run from 0 to 9000: k = 0 gives an empty datagram, k = 4 gives 388 bytes of value 4.
    return std::vector<std::uint8_t>((k * 97) % 9001, static_cast<std::uint8_t>(k));
  case 1:
    bytes[k % SignatureSize] ^= 0x20;
    break;
  case 2:
    bytes[DirectionOffset] = DirRequest;
    break;
  default:
    // Here k leaves remainder 3 when divided by 4, so the command lies between 8 and 204; k = 3
    // gives 8.
    bytes[CommandOffset] = static_cast<std::uint8_t>(5 + k % 200);
    break;
  }
  return bytes;
}

} // namespace tessaro::sim
