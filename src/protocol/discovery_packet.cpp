/*
 * Builds requests and gives access to the fields of the 64-byte record by fixed offsets. Both
 * requests go through WithHeader, which sets direction and command. ClassifyPacket looks at those
 * two bytes only, so length and signature are for IsDiscoveryPacket to test. LoadIpv4 and
 * StoreIpv4 work by shifts, so the host's byte order does not matter.
 */
#include "discovery_packet.h"

#include <algorithm>

namespace tessaro {
namespace {

// N counts the literal's closing NUL, which is left out: 16 characters make N 17 and give 16
// bytes. A signature of another length would not fit the type of PacketSignature.
template <std::size_t N> constexpr std::array<std::uint8_t, N - 1> Ascii(const char (&text)[N]) {
  std::array<std::uint8_t, N - 1> bytes{};
  for (std::size_t i = 0; i + 1 < N; ++i) {
    bytes[i] = static_cast<std::uint8_t>(text[i]);
  }
  return bytes;
}

// Fields not copied here stay zero. The copy goes by the text's own length, so a model text of
// more than 14 characters would run from offset 18 into the MAC at 32.
constexpr DiscoveryPacket MakeRequestTemplate() {
  DiscoveryPacket packet{};
  const auto signature = Ascii("QORV DISCOVERY  ");
  const auto model = Ascii("ZQ-DC810      ");
  std::copy(signature.begin(), signature.end(), packet.begin() + SignatureOffset);
  std::copy(model.begin(), model.end(), packet.begin() + InfoOffset);
  return packet;
}

// The packet is taken by value, so the template or the caller's record stays as it was.
DiscoveryPacket WithHeader(DiscoveryPacket packet, std::uint8_t command) {
  packet[DirectionOffset] = DirRequest;
  packet[CommandOffset] = command;
  return packet;
}

} // namespace

const std::array<std::uint8_t, SignatureSize> PacketSignature = Ascii("QORV DISCOVERY  ");
const DiscoveryPacket RequestTemplate = MakeRequestTemplate();

DiscoveryPacket BuildSearchRequest() { return WithHeader(RequestTemplate, CmdSearch); }

// All bytes but direction and command go out as the record holds them, the MAC included.
DiscoveryPacket BuildSetRequest(const DiscoveryPacket& record) { return WithHeader(record, CmdSetNetwork); }

bool IsDiscoveryPacket(const std::uint8_t* bytes, std::size_t length) {
  // The length is tested first, so the comparison never reads past a short datagram.
  return length == PacketSize && std::equal(PacketSignature.begin(), PacketSignature.end(), bytes);
}

PacketKind ClassifyPacket(const DiscoveryPacket& packet) {
  if (packet[DirectionOffset] != DirReply) {
    return PacketKind::Other;
  }
  switch (packet[CommandOffset]) {
  case CmdSearch:
    return PacketKind::SearchReply;
  case CmdSetNetwork:
    return PacketKind::SetReply;
  default:
    return PacketKind::Other;
  }
}

MacAddress MacOf(const DiscoveryPacket& packet) {
  MacAddress mac{};
  std::ranges::copy(MacBytes(packet), mac.begin());
  return mac;
}

std::span<const std::uint8_t, MacSize> MacBytes(const DiscoveryPacket& packet) {
  return std::span(packet).subspan<MacOffset, MacSize>();
}

// The offset is not checked: it must leave four bytes, so 60 is the highest.
std::span<const std::uint8_t, Ipv4Size> Ipv4Bytes(const DiscoveryPacket& packet, std::size_t offset) {
  return std::span<const std::uint8_t, Ipv4Size>(packet.data() + offset, Ipv4Size);
}

std::span<const std::uint8_t, InfoSize> InfoBytes(const DiscoveryPacket& packet) {
  return std::span(packet).subspan<InfoOffset, InfoSize>();
}

std::uint32_t LoadIpv4(const DiscoveryPacket& packet, std::size_t offset) {
  std::uint32_t value = 0;
  for (std::uint8_t byte : Ipv4Bytes(packet, offset)) {
    value = value << 8 | byte;
  }
  return value;
}

void StoreIpv4(DiscoveryPacket& packet, std::size_t offset, std::uint32_t value) {
  for (std::size_t i = 0; i < Ipv4Size; ++i) {
    // Shifts by 24, 16, 8 and 0; the cast keeps the low 8 bits of each.
    packet[offset + i] = static_cast<std::uint8_t>(value >> (8 * (3 - i)));
  }
}

} // namespace tessaro
