#include "address_text.h"

#include <array>
#include <optional>

namespace tessaro {
namespace {

constexpr std::u16string_view HexDigits = u"0123456789ABCDEF";

// Anything above this does not fit an IPv4 field, so reading stops there and
// no overflow is possible.
constexpr std::uint64_t TooLarge = 0x1'0000'0000ULL;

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
    value = value * base + *d;
    if (value >= TooLarge) {
      value = TooLarge;
    }
  }
  return value;
}

bool StartsWithHexPrefix0x(std::u16string_view s) {
  return s.size() >= 2 && s[0] == u'0' && (s[1] == u'x' || s[1] == u'X');
}

// One dotted part as a number that is not negative. A value of TooLarge means
// "does not fit any field"; nullopt means "no number".
std::optional<std::uint64_t> ReadPart(std::u16string_view part) {
  if (StartsWithHexPrefix0x(part)) {
    return ReadDigits(part.substr(2), 16);
  }
  std::size_t pos = 0;
  while (pos < part.size() && part[pos] == u' ') {
    ++pos;
  }
  bool negative = false;
  if (pos < part.size() && (part[pos] == u'+' || part[pos] == u'-')) {
    negative = part[pos] == u'-';
    ++pos;
  }
  std::u16string_view body = part.substr(pos);
  std::optional<std::uint64_t> value;
  if (StartsWithHexPrefix0x(body)) {
    value = ReadDigits(body.substr(2), 16);
  } else if (!body.empty() && (body[0] == u'$' || body[0] == u'x' || body[0] == u'X')) {
    value = ReadDigits(body.substr(1), 16);
  } else {
    value = ReadDigits(body, 10);
    // A leading zero without space or sign makes the part octal.
    if (value && pos == 0 && body[0] == u'0') {
      value = ReadDigits(body, 8).value_or(*value);
    }
  }
  if (value && negative && *value != 0) {
    return TooLarge;
  }
  return value;
}

std::optional<std::uint32_t> ParseIpv4Text(std::u16string_view text) {
  if (text.empty()) {
    return 0U;
  }
  // A single final dot changes nothing.
  if (text.back() == u'.') {
    text.remove_suffix(1);
  }
  std::array<std::uint64_t, 4> parts{};
  std::size_t count = 0;
  while (true) {
    const std::size_t dot = text.find(u'.');
    const std::u16string_view part = text.substr(0, dot);
    if (count == parts.size() || part.empty()) {
      return std::nullopt;
    }
    auto value = ReadPart(part);
    if (!value) {
      return std::nullopt;
    }
    parts[count++] = *value;
    if (dot == std::u16string_view::npos) {
      break;
    }
    text.remove_prefix(dot + 1);
  }
  // Every part fills one byte except the last, which fills what is left.
  std::uint32_t result = 0;
  for (std::size_t i = 0; i + 1 < count; ++i) {
    if (parts[i] > 0xFF) {
      return std::nullopt;
    }
    result |= static_cast<std::uint32_t>(parts[i]) << (8 * (3 - i));
  }
  const unsigned lastBits = 8 * static_cast<unsigned>(5 - count);
  const std::uint64_t last = parts[count - 1];
  if (last >= (std::uint64_t{1} << lastBits)) {
    return std::nullopt;
  }
  return result | static_cast<std::uint32_t>(last);
}

} // namespace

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

std::u16string FormatInfoText(std::span<const std::uint8_t, 14> bytes) {
  return std::u16string(bytes.begin(), bytes.end());
}

bool IsValidIpText(std::u16string_view text) { return ParseIpv4Text(text).has_value(); }

std::uint32_t IpTextToValue(std::u16string_view text) { return ParseIpv4Text(text).value_or(0); }

std::optional<std::vector<std::uint8_t>> ParseMacText(std::string_view text) {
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

bool IpAddrEditKeyPress(char16_t typed) { return typed < 32 || typed == u'.' || (typed >= u'0' && typed <= u'9'); }

} // namespace tessaro
