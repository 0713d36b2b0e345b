#pragma once

// The 64-byte record exchanged with ZQ-DC810 controllers: request, reply,
// table slot and dialog parameter block alike. Multi-byte fields are byte
// sequences, most significant byte first, never host-order integers.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace tessaro {

constexpr std::size_t PacketSize = 64;
using DiscoveryPacket = std::array<std::uint8_t, PacketSize>;

constexpr std::uint16_t HostUdpPort = 50002;
constexpr std::uint16_t DeviceUdpPort = 54321;
constexpr int ReplyWindowMs = 1000;

// Field offsets and sizes.
constexpr std::size_t SignatureOffset = 0;
constexpr std::size_t SignatureSize = 16;
constexpr std::size_t DirectionOffset = 16;
constexpr std::size_t CommandOffset = 17;
constexpr std::size_t InfoOffset = 18;
constexpr std::size_t InfoSize = 14;
constexpr std::size_t MacOffset = 32;
constexpr std::size_t MacSize = 6;
constexpr std::size_t IpOffset = 38;
constexpr std::size_t MaskOffset = 42;
constexpr std::size_t GatewayOffset = 46;
constexpr std::size_t DhcpOffset = 50;
constexpr std::size_t PJLinkOffset = 52;
constexpr std::size_t Ipv4Size = 4;

constexpr std::uint8_t DirRequest = 0;
constexpr std::uint8_t DirReply = 1;
constexpr std::uint8_t CmdSearch = 3;
constexpr std::uint8_t CmdSetNetwork = 4;

extern const std::array<std::uint8_t, SignatureSize> PacketSignature;
extern const DiscoveryPacket RequestTemplate;

enum class PacketKind { SearchReply, SetReply, Other };

DiscoveryPacket BuildSearchRequest();
DiscoveryPacket BuildSetRequest(const DiscoveryPacket& record);
bool IsDiscoveryPacket(const std::uint8_t* bytes, std::size_t length);
PacketKind ClassifyPacket(const DiscoveryPacket& packet);

// A controller's MAC as a value: the key that one controller's rows share.
using MacAddress = std::array<std::uint8_t, MacSize>;
MacAddress MacOf(const DiscoveryPacket& packet);

// Views of the fields, for their texts.
std::span<const std::uint8_t, MacSize> MacBytes(const DiscoveryPacket& packet);
std::span<const std::uint8_t, Ipv4Size> Ipv4Bytes(const DiscoveryPacket& packet, std::size_t offset);
std::span<const std::uint8_t, InfoSize> InfoBytes(const DiscoveryPacket& packet);

// Writes a 32-bit address into a field, bits 31..24 first.
void StoreIpv4(DiscoveryPacket& packet, std::size_t offset, std::uint32_t value);

// The address at offset as a value, bits 31..24 being its first byte.
std::uint32_t LoadIpv4(const DiscoveryPacket& packet, std::size_t offset);

} // namespace tessaro
