#include "visible_text.h"

#include <array>

namespace tessaro {
namespace {

void AppendEscape(std::string& out, unsigned char codePoint) {
  constexpr std::array<char, 16> Hex = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
  out += "\\x";
  out += Hex[codePoint >> 4];
  out += Hex[codePoint & 0xF];
}

} // namespace

std::string VisibleText(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    if (byte < 0x20 || byte == 0x7F) {
      AppendEscape(out, byte);
      continue;
    }
    // U+0080..U+009F are the two bytes C2 80..C2 9F.
    if (byte == 0xC2 && i + 1 < utf8.size()) {
      const auto next = static_cast<unsigned char>(utf8[i + 1]);
      if (next >= 0x80 && next <= 0x9F) {
        AppendEscape(out, next);
        ++i;
        continue;
      }
    }
    out += utf8[i];
  }
  return out;
}

std::string FormulaGuarded(std::string_view cell) {
  std::string guarded;
  guarded.reserve(cell.size() + 1);
  if (!cell.empty() && GuardedStarts.find(cell[0]) != std::string_view::npos) {
    guarded += '\'';
  }
  guarded += cell;
  return guarded;
}

} // namespace tessaro
