#pragma once

// Texts of the addresses a controller reports, and the test and conversion of
// address text typed into the dialog. Text is held as 16-bit code units, as an
// edit field holds it.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro {

// Six bytes as upper-case hex pairs joined by "-": 00-1A-2B-3C-4D-5E.
std::u16string FormatMac(std::span<const std::uint8_t, 6> bytes);

// Four bytes as dotted decimal without leading zeros: 192.168.0.10.
std::u16string FormatIpv4(std::span<const std::uint8_t, 4> bytes);
// The same for an address as a value, bits 31..24 the first octet.
std::u16string FormatIpv4(std::uint32_t address);

// Byte k becomes the code point k (Latin-1, no character set); zero bytes stay,
// so the result always holds 14 code units.
std::u16string FormatInfoText(std::span<const std::uint8_t, 14> bytes);

// True when the text denotes one IPv4 address and the one a person reads in
// it: exactly four parts of 0 to 255 separated by single dots, optionally
// with one final dot. A part is decimal without zero padding (0 alone is
// fine), or hexadecimal after 0x, $ or x; leading spaces and one "+" may come
// first. The empty text is valid too and means 0.0.0.0 (not set).
bool IsValidIpText(std::u16string_view text);

// The address a valid text denotes, bits 31..24 being the first octet; any
// other text gives 0.
std::uint32_t IpTextToValue(std::u16string_view text);

// Both at once: the address a text denotes, or nullopt when it is not valid.
std::optional<std::uint32_t> ParseIpv4Text(std::u16string_view text);

// Why a text is not valid as above: not four parts, or which part is no
// number, above 255, or zero-padded.
struct Ipv4TextFault {
  enum Kind { PartCount, NotANumber, Over255, LeadingZero } What;
  std::u16string Part; // empty for PartCount
};
std::optional<Ipv4TextFault> FaultOfIpv4Text(std::u16string_view text);

// Twelve hex digits, either case, in groups that one separator ("-", ":" or
// ".") parts evenly into six pairs or three fours, or in one group:
// 00-1A-2B-3C-4D-5E, 00:1a:2b:3c:4d:5e, 00.1a.2b.3c.4d.5e, 001a.2b3c.4d5e,
// 001A2B3C4D5E; nullopt for anything else.
std::optional<std::array<std::uint8_t, 6>> ParseMacText(std::string_view text);

// The first one to five bytes of a MAC, written the same way (02-5A-51).
std::optional<std::vector<std::uint8_t>> ParseMacPrefix(std::string_view text);

// The key rule of the address edits: control characters, digits and "." pass.
bool IsAllowedAddressKey(char16_t typed);

} // namespace tessaro
