// Address texts: whatever a user types or pastes is judged without a crash,
// and every text that passes stores exactly the address it denotes.

#include "address_text.h"
#include "fuzz_check.h"

#include <arpa/inet.h>

#include <array>
#include <string>

using namespace tessaro;

using tessaro::fuzz::Check;

namespace {

std::array<std::uint8_t, 4> Bytes(std::uint32_t value) {
  return {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
          static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
}

// Four decimal octets 0..255 separated by dots, nothing else.
bool IsPlainDottedQuad(const std::string& text) {
  int parts = 0;
  std::size_t pos = 0;
  while (parts < 4) {
    std::size_t end = pos;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') {
      ++end;
    }
    if (end == pos || end - pos > 3 || std::stoi(text.substr(pos, end - pos)) > 255) {
      return false;
    }
    ++parts;
    if (parts < 4) {
      if (end >= text.size() || text[end] != '.') {
        return false;
      }
      pos = end + 1;
    } else {
      return end == text.size();
    }
  }
  return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // As 16-bit code units, the way an edit field holds pasted text.
  std::u16string text;
  for (std::size_t i = 0; i + 1 < size && text.size() < 40; i += 2) {
    text += static_cast<char16_t>(data[i] | data[i + 1] << 8);
  }
  for (char16_t c : text) {
    IsAllowedAddressKey(c);
  }
  if (IsValidIpText(text)) {
    const std::uint32_t value = IpTextToValue(text);
    const std::u16string formatted = FormatIpv4(Bytes(value));
    Check(IsValidIpText(formatted), "a formatted address is valid");
    Check(IpTextToValue(formatted) == value, "a formatted address converts back to the same value");
  }

  // As ASCII: a plain dotted quad converts to what inet_pton gives.
  const std::string ascii(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 40));
  in_addr address{};
  if (IsPlainDottedQuad(ascii) && inet_pton(AF_INET, ascii.c_str(), &address) == 1) {
    const std::u16string wide(ascii.begin(), ascii.end());
    Check(IsValidIpText(wide), "a plain dotted quad is valid");
    Check(IpTextToValue(wide) == ntohl(address.s_addr), "a plain dotted quad converts as inet_pton does");
  }
  const auto mac = ParseMacText(ascii);
  const auto prefix = ParseMacPrefix(ascii);
  Check(!(mac && prefix), "a text is a whole MAC or a prefix, never both");
  if (prefix) {
    Check(!prefix->empty() && prefix->size() <= 5, "a MAC prefix gives one to five bytes");
  }
  return 0;
}
