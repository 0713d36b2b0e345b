/*
 * Rewrites UTF-8 text byte by byte so that control characters show as \xHH, and builds list lines
 * from such text. ListLine passes each text through EscapedText, which ends in VisibleText, and
 * then through ListCell, which adds the formula guard and the quotes. ListCell expects text
 * already escaped, and its apostrophe and quotes must come off before UnescapedText can give back
 * the text. No function keeps state between calls.
 */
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
    // Other bytes pass unchecked, so longer UTF-8 sequences come through whole and broken ones
    // stay broken; a C2 at the very end lands here too.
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

std::string EscapedText(std::string_view utf8) {
  std::string text;
  text.reserve(utf8.size());
  for (const char c : utf8) {
    // Backslashes go first: after VisibleText, the backslashes of its own escapes would be escaped
    // again.
    if (c == '\\') {
      AppendEscape(text, static_cast<unsigned char>(c));
    } else {
      text += c;
    }
  }
  return VisibleText(text);
}

std::string UnescapedText(std::string_view cell) {
  const auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') {
      return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
      return c - 'a' + 10;
    }
    return c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
  };
  std::string text;
  text.reserve(cell.size());
  for (std::size_t i = 0; i < cell.size(); ++i) {
    // All four characters must be there, so a cut-off \x4 stays as written.
    if (cell[i] == '\\' && i + 3 < cell.size() && cell[i + 1] == 'x' && hex(cell[i + 2]) >= 0 &&
        hex(cell[i + 3]) >= 0) {
      const auto codePoint = static_cast<unsigned>(hex(cell[i + 2]) * 16 + hex(cell[i + 3]));
      // U+0080 to U+00FF take two bytes in UTF-8.
      if (codePoint < 0x80) {
        text += static_cast<char>(codePoint);
      } else {
        // \xe9 becomes C3 A9: 0xE9 >> 6 is 3, and its low six bits are 0x29.
        text += static_cast<char>(0xC0 | codePoint >> 6);
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
      }
      i += 3;
    } else {
      text += cell[i];
    }
  }
  return text;
}

std::string ListCell(std::string_view text, char separator) {
  std::string guarded = FormulaGuarded(text);
  // A CSV file quotes a guarded cell too: a spreadsheet that opens it may be
  // told to take every quoted cell as text. A copy is pasted, which needs
  // quotes only to read back.
  const bool needsQuotes = text.find_first_of(std::string{'"', '\r', '\n', separator}) != std::string_view::npos;
  // With a comma as separator, =1 comes out as '=1 inside double quotes; with a tab, as '=1
  // without them.
  if (!needsQuotes && (guarded == text || separator != ',')) {
    return guarded;
  }
  std::string out = "\"";
  for (const char c : guarded) {
    out += c;
    if (c == '"') {
      out += '"';
    }
  }
  out += '"';
  return out;
}

std::string ListLine(std::span<const std::string> texts, char separator) {
  std::string line;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) {
      line += separator;
    }
    line += ListCell(EscapedText(texts[i]), separator);
  }
  return line;
}

} // namespace tessaro
