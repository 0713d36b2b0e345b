#include "address_text.h"

#include <algorithm>
#include <optional>

namespace tessaro {
namespace {

constexpr std::u16string_view HexDigits = u"0123456789ABCDEF";

// Anything above this does not fit one byte; reading saturates here, so no
// overflow is possible however many digits a part holds.
constexpr std::uint64_t TooLarge = 0x100;

std::optional<unsigned> DigitValue(char16_t c, unsigned base) {
  unsigned v = 0;
  if (c >= u'0' && c <= u'9') {
    v = c - u'0';
  } else if (c >= u'a' && c <= u'f') {
    v = c - u'a' + 10;
  } else if (c >= u'A' && c <= u'F') {
    v = c - u'A' + 10;
  } else {
    return std::nullopt;
  }
  if (v >= base) {
    return std::nullopt;
  }
  return v;
}

// Reads one or more digits of the base and nothing else; the value saturates
// at TooLarge.
std::optional<std::uint64_t> ReadDigits(std::u16string_view digits, unsigned base) {
  if (digits.empty()) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  for (char16_t c : digits) {
    auto d = DigitValue(c, base);
    if (!d) {
      return std::nullopt;
    }
    value = std::min(value * base + *d, TooLarge);
  }
  return value;
}

// A part read, or why it is no byte.
struct PartRead {
  std::uint8_t Value = 0;
  std::optional<Ipv4TextFault::Kind> Fault;
};

PartRead ToByte(std::optional<std::uint64_t> value) {
  if (!value) {
    return {0, Ipv4TextFault::NotANumber};
  }
  if (*value > 0xFF) {
    return {0, Ipv4TextFault::Over255};
  }
  return {static_cast<std::uint8_t>(*value), std::nullopt};
}

bool StartsWithHexPrefix0x(std::u16string_view s) {
  return s.size() >= 2 && s[0] == u'0' && (s[1] == u'x' || s[1] == u'X');
}

// One dotted part as the byte it denotes: decimal, or hexadecimal after 0x,
// $ or x, after any leading spaces and one "+". A minus sign, a value above
// 255 and a zero-padded decimal part (read as octal elsewhere) are no byte.
PartRead ReadByte(std::u16string_view part) {
  if (StartsWithHexPrefix0x(part)) {
    part.remove_prefix(2);
    return ToByte(ReadDigits(part, 16));
  }
  while (!part.empty() && part.front() == u' ') {
    part.remove_prefix(1);
  }
  if (!part.empty() && part.front() == u'+') {
    part.remove_prefix(1);
  }
  if (StartsWithHexPrefix0x(part)) {
    return ToByte(ReadDigits(part.substr(2), 16));
  }
  if (!part.empty() && (part.front() == u'$' || part.front() == u'x' || part.front() == u'X')) {
    return ToByte(ReadDigits(part.substr(1), 16));
  }
  if (part.size() > 1 && part.front() == u'0' && ReadDigits(part, 10)) {
    return {0, Ipv4TextFault::LeadingZero};
  }
  return ToByte(ReadDigits(part, 10));
}

// The address, or why the text is none.
struct TextRead {
  std::uint32_t Value = 0;
  std::optional<Ipv4TextFault> Fault;
};

TextRead ReadIpv4Text(std::u16string_view text) {
  if (text.empty()) {
    return {};
  }
  if (text.back() == u'.') {
    text.remove_suffix(1);
  }
  std::uint32_t value = 0;
  for (int part = 0; part < 4; ++part) {
    const std::size_t dot = text.find(u'.');
    if ((part < 3) == (dot == std::u16string_view::npos)) {
      return {0, Ipv4TextFault{Ipv4TextFault::PartCount, {}}};
    }
    const std::u16string_view partText = text.substr(0, dot);
    const PartRead byte = ReadByte(partText);
    if (byte.Fault) {
      return {0, Ipv4TextFault{*byte.Fault, std::u16string(partText)}};
    }
    value = value << 8 | byte.Value;
    text.remove_prefix(part < 3 ? dot + 1 : text.size());
  }
  return {value, std::nullopt};
}

// One to six hex byte pairs, each after the first behind "-" or ":".
std::optional<std::vector<std::uint8_t>> ParseMacBytes(std::string_view text) {
  std::vector<std::uint8_t> bytes;
  while (true) {
    if (text.size() < 2 || bytes.size() == 6) {
      return std::nullopt;
    }
    const auto high = DigitValue(static_cast<char16_t>(text[0]), 16);
    const auto low = DigitValue(static_cast<char16_t>(text[1]), 16);
    if (!high || !low) {
      return std::nullopt;
    }
    bytes.push_back(static_cast<std::uint8_t>(*high << 4 | *low));
    text.remove_prefix(2);
    if (text.empty()) {
      return bytes;
    }
    if (text[0] != '-' && text[0] != ':') {
      return std::nullopt;
    }
    text.remove_prefix(1);
  }
}

} // namespace

std::optional<std::uint32_t> ParseIpv4Text(std::u16string_view text) {
  const TextRead read = ReadIpv4Text(text);
  return read.Fault ? std::nullopt : std::optional(read.Value);
}

std::optional<Ipv4TextFault> FaultOfIpv4Text(std::u16string_view text) { return ReadIpv4Text(text).Fault; }

std::u16string FormatMac(std::span<const std::uint8_t, 6> bytes) {
  std::u16string text;
  for (std::uint8_t b : bytes) {
    if (!text.empty()) {
      text += u'-';
    }
    text += HexDigits[b >> 4];
    text += HexDigits[b & 0x0F];
  }
  return text;
}

std::u16string FormatIpv4(std::span<const std::uint8_t, 4> bytes) {
  std::u16string text;
  for (std::uint8_t b : bytes) {
    if (!text.empty()) {
      text += u'.';
    }
    if (b >= 100) {
      text += static_cast<char16_t>(u'0' + b / 100);
    }
    if (b >= 10) {
      text += static_cast<char16_t>(u'0' + b / 10 % 10);
    }
    text += static_cast<char16_t>(u'0' + b % 10);
  }
  return text;
}

std::u16string FormatIpv4(std::uint32_t address) {
  const std::array<std::uint8_t, 4> bytes{static_cast<std::uint8_t>(address >> 24),
                                          static_cast<std::uint8_t>(address >> 16),
                                          static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address)};
  return FormatIpv4(bytes);
}

std::u16string FormatInfoText(std::span<const std::uint8_t, 14> bytes) {
  return std::u16string(bytes.begin(), bytes.end());
}

bool IsValidIpText(std::u16string_view text) { return ParseIpv4Text(text).has_value(); }

std::uint32_t IpTextToValue(std::u16string_view text) { return ParseIpv4Text(text).value_or(0); }

std::optional<std::array<std::uint8_t, 6>> ParseMacText(std::string_view text) {
  // The group length the first separator sets: 2, 4, or 12 with none.
  const std::size_t firstSeparator = text.find_first_of("-:.");
  const std::size_t group = firstSeparator == std::string_view::npos ? 12 : firstSeparator;
  const char separator = group == 12 ? '\0' : text[group];
  if (group != 2 && group != 4 && group != 12) {
    return std::nullopt;
  }
  std::array<std::uint8_t, 6> mac{};
  std::size_t digits = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Every (group + 1)-th character is the separator, and only there.
    const bool separatorPlace = separator != '\0' && i % (group + 1) == group;
    if (separatorPlace != (text[i] == separator)) {
      return std::nullopt;
    }
    if (separatorPlace) {
      continue;
    }
    const auto value = DigitValue(static_cast<char16_t>(text[i]), 16);
    if (!value || digits == 12) {
      return std::nullopt;
    }
    mac[digits / 2] = static_cast<std::uint8_t>(mac[digits / 2] << 4 | *value);
    ++digits;
  }
  // Twelve digits, and no separator last.
  if (digits != 12 || (separator != '\0' && text.back() == separator)) {
    return std::nullopt;
  }
  return mac;
}

std::optional<std::vector<std::uint8_t>> ParseMacPrefix(std::string_view text) {
  auto bytes = ParseMacBytes(text);
  if (bytes && bytes->size() == 6) {
    return std::nullopt;
  }
  return bytes;
}

bool IsAllowedAddressKey(char16_t typed) { return typed < 32 || typed == u'.' || (typed >= u'0' && typed <= u'9'); }

} // namespace tessaro
