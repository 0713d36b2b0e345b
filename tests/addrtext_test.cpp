/*
 * Tests the conversions between addresses and their texts: IPv4 parsing and formatting, MAC
 * parsing and formatting, the information text, and the rule for keys typed into an address field.
 * The IPv4 cases run from a table that gives the verdict and the value of each text, and the
 * formatter's output is fed back into the parser. The helpers U and Quad build the UTF-16 input
 * and the expected number.
 */
#include "address_text.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

using namespace tessaro;

namespace {

// Widens char by char, which is right for ASCII only; the tables below keep to it.
std::u16string U(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

struct IpCase {
  const char* text;
  bool valid;
  // 0 for a refused text too, so the value alone cannot tell a refusal from 0.0.0.0.
  std::uint32_t value;
};

// The first part becomes the highest byte: Quad(192, 168, 0, 10) is 0xC0A8000A.
std::uint32_t Quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
  return a << 24 | b << 16 | c << 8 | d;
}

} // namespace

// Every text either stores exactly the address a person reads in it or is
// refused.
TEST(AddressText, ValidityAndValueOfTypedAndPastedTexts) {
  // Some pairs differ by one character and mark the limits: one dot after four parts passes, two
  // do not, nor does one after three parts; a space is taken in front but not behind; 0x00ff keeps
  // its zeros because it is hexadecimal, while 077 is refused. The empty text is valid and stands
  // for 0.
  const IpCase cases[] = {
      // Valid, the bytes as read.
      {"192.168.0.10", true, Quad(192, 168, 0, 10)},
      {"1.2.3.4.", true, Quad(1, 2, 3, 4)},
      {"0x7f.0.0.1", true, Quad(127, 0, 0, 1)},
      {"0X7F.0.0.1", true, Quad(127, 0, 0, 1)},
      {"$7f.0.0.1", true, Quad(127, 0, 0, 1)},
      {"x7f.0.0.1", true, Quad(127, 0, 0, 1)},
      {" 1.2.3.4", true, Quad(1, 2, 3, 4)},
      {"+1.2.3.4", true, Quad(1, 2, 3, 4)},
      {"0.0.0.0", true, 0},
      {"255.255.255.255", true, 0xFFFFFFFF},
      {"0x00ff.0.0.1", true, Quad(255, 0, 0, 1)},
      {"", true, 0},
      // Zero-padded parts, read as octal elsewhere.
      {"192.168.000.010", false, 0},
      {"192.168.001.010", false, 0},
      {"077.0.0.1", false, 0},
      {"192.168.0.08", false, 0},
      {"00.1.2.3", false, 0},
      {" 010.0.0.1", false, 0},
      // Short forms, where the last part fills several bytes.
      {"10.1", false, 0},
      {"1.2.3", false, 0},
      {"1.2.3.", false, 0},
      {"10.65535", false, 0},
      {"4294967295", false, 0},
      {"0x7f.1", false, 0},
      // Texts whose stored bytes would differ from what was typed.
      {"256.1.1.1", false, 0},
      {"1.2.3.300", false, 0},
      {"-1", false, 0},
      {"1.2.3.-1", false, 0},
      {"-0.1.2.3", false, 0},
      {"1.2.3.4.5", false, 0},
      {".", false, 0},
      {".1.2.3", false, 0},
      {"1.2..", false, 0},
      {"192.168..1", false, 0},
      {"10.0..abc", false, 0},
      {"1.2.3.4..", false, 0},
      {"0x1FFFFFFFFFFFFFFFF.0.0.1", false, 0},
      {"99999999999999999999999.1.1.1", false, 0},
      // IPv6 forms.
      {"::1", false, 0},
      {"fe80::1", false, 0},
      {"1:2:3", false, 0},
      {"::ffff:1.2.3.4", false, 0},
      // Neither a number nor an address.
      {"1.2.3.4 ", false, 0},
      {"0x.1", false, 0},
      {"1.2.3.a", false, 0},
      {"1::2::3", false, 0},
      {":", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IsValidIpText(U(c.text)), c.valid);
    // Checked for refused texts as well: they must yield 0, not the parts read before the fault.
    EXPECT_EQ(IpTextToValue(U(c.text)), c.value);
  }
}

// Runs 9 x 4 addresses with parts of one, two and three digits. The last byte is 255 - a, so 200
// in front gives 55 at the end and a swapped byte order would show.
TEST(AddressText, FormattedAddressesAreValidAndRoundTrip) {
  for (unsigned a : {0U, 1U, 9U, 10U, 99U, 100U, 127U, 200U, 255U}) {
    for (unsigned b : {0U, 8U, 64U, 255U}) {
      const std::array<std::uint8_t, 4> bytes{static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b), 0,
                                              static_cast<std::uint8_t>(255 - a)};
      const std::u16string text = FormatIpv4(bytes);
      SCOPED_TRACE(std::string(text.begin(), text.end()));
      // Ends the test here, since the value of a text that is refused would say nothing about the
      // round trip.
      ASSERT_TRUE(IsValidIpText(text));
      EXPECT_EQ(IpTextToValue(text), Quad(a, b, 0, 255 - a));
    }
  }
  EXPECT_EQ(FormatIpv4(std::array<std::uint8_t, 4>{192, 168, 0, 10}), u"192.168.0.10");
  EXPECT_EQ(FormatIpv4(std::array<std::uint8_t, 4>{}), u"0.0.0.0");
}

// The bytes are written in decimal to keep the expected digits independent: 26 is 1A and 94 is 5E.
// Zero bytes still take two digits.
TEST(AddressText, MacIsUpperCaseHexPairs) {
  EXPECT_EQ(FormatMac(std::array<std::uint8_t, 6>{0, 26, 43, 60, 77, 94}), u"00-1A-2B-3C-4D-5E");
  EXPECT_EQ(FormatMac(std::array<std::uint8_t, 6>{}), u"00-00-00-00-00-00");
  EXPECT_EQ(FormatMac(std::array<std::uint8_t, 6>{255, 255, 255, 255, 255, 255}), u"FF-FF-FF-FF-FF-FF");
}

TEST(AddressText, InfoTextMapsEachByteToOneCodePoint) {
  // The initializer leaves the other 11 bytes zero, and they must come out as 11 zero characters:
  // the text keeps its length of 14 and does not end at the first zero.
  std::array<std::uint8_t, 14> bytes{'A', 'B', 'C'};
  EXPECT_EQ(FormatInfoText(bytes), std::u16string(u"ABC") + std::u16string(11, u'\0'));

  bytes.fill(' ');
  EXPECT_EQ(FormatInfoText(bytes), std::u16string(14, u' '));

  bytes.fill(0);
  // Bytes from 0x80 up must keep their value as code points, so 233 becomes U+00E9. Decoding them
  // as UTF-8, or widening a signed char, would give something else.
  bytes[0] = 233;
  bytes[1] = 0x80;
  bytes[13] = 0xFF;
  const std::u16string text = FormatInfoText(bytes);
  ASSERT_EQ(text.size(), 14U);
  EXPECT_EQ(text[0], u'\u00E9');
  EXPECT_EQ(text[1], u'\u0080');
  EXPECT_EQ(text[13], u'\u00FF');
}

TEST(AddressText, KeyRulePassesDigitsDotsAndControlCharacters) {
  // The control characters have to pass, or Backspace and Enter would not work in a field.
  for (char16_t c : std::u16string(u"0123456789.\b\r\x01")) {
    EXPECT_TRUE(IsAllowedAddressKey(c)) << int(c);
  }
  // Narrower than what the parser takes: x, +, $ and a space can be part of a valid pasted text
  // but cannot be typed. The full-width digit U+FF11 is refused although Unicode counts it as a
  // digit.
  for (char16_t c : std::u16string(u"aZx:-+ $/\u00E9\uFF11\u3042")) {
    EXPECT_FALSE(IsAllowedAddressKey(c)) << int(c);
  }
}

// Covers three groupings: pairs, groups of four digits, and twelve digits without a separator. All
// must give the same six bytes.
TEST(AddressText, MacTextInEitherSeparatorAndCase) {
  const std::array<std::uint8_t, 6> mac{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
  for (const char* text : {"00-1A-2B-3C-4D-5E", "00:1a:2b:3c:4d:5e", "00.1A.2b.3C.4d.5E", "001a.2b3c.4d5e",
                           "001A-2B3C-4D5E", "001A2B3C4D5E"}) {
    EXPECT_EQ(ParseMacText(text), mac) << text;
  }
  EXPECT_EQ(ParseMacPrefix("02-5A"), (std::vector<std::uint8_t>{0x02, 0x5A}));
  EXPECT_EQ(ParseMacPrefix("02:5a:51:00:01"), (std::vector<std::uint8_t>{0x02, 0x5A, 0x51, 0x00, 0x01}));
  // A whole MAC is no prefix, and a prefix no MAC.
  EXPECT_FALSE(ParseMacPrefix("00-1A-2B-3C-4D-5E"));
  EXPECT_FALSE(ParseMacText("00-1A-2B-3C-4D"));
  // "001A" fails even as a prefix: a prefix needs its bytes separated, as in 02-5A.
  for (const char* bad : {"", "0", "00-", "00--1A", "00-1A-2B-3C-4D-5E-6F", "0G-00", "001A", "00 1A", "-00"}) {
    EXPECT_FALSE(ParseMacText(bad)) << bad;
    EXPECT_FALSE(ParseMacPrefix(bad)) << bad;
  }
  // Separators mixed, uneven or last; a digit too many or too few.
  for (const char* bad : {"00-1A:2B-3C-4D-5E", "001-A2B-3C4-D5E", "00-1A-2B-3C-4D5E", "001A.2B3C.4D5E.",
                          "001A2B3C4D5E6", "001A2B3C4D5", "0x1A2B3C4D5E", " 001A2B3C4D5E"}) {
    EXPECT_FALSE(ParseMacText(bad)) << bad;
  }
}
