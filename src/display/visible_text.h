#pragma once

// Texts that come from the network may hold control characters that a
// terminal or a spreadsheet would obey (clear the screen, retitle the window,
// split a row). These are written as visible escapes instead.

#include <span>
#include <string>
#include <string_view>

namespace tessaro {

// UTF-8 text with every C0 control, DEL and C1 control (U+0080..U+009F)
// written as \xHH of its code point; everything else is kept as it is.
std::string VisibleText(std::string_view utf8);

// The first characters that a spreadsheet does not take as text: those of a
// formula, and the apostrophe that itself marks text (and is not shown).
inline constexpr std::string_view GuardedStarts = "=+-@\t\r'";

// A cell that starts with one of them gets a leading apostrophe, which
// spreadsheets read as "text" and do not show: a formula stays text, and a
// text that starts with an apostrophe keeps it.
std::string FormulaGuarded(std::string_view cell);

// A text as a list's cell (find's table and CSV, the window's copies):
// VisibleText, and a backslash as \x5c, so that every \xHH of a list is one
// character, which UnescapedText gives back.
std::string EscapedText(std::string_view utf8);

// The text of a cell that EscapedText wrote: each \xHH back to its character
// (U+0000 to U+00FF); everything else as it is.
std::string UnescapedText(std::string_view cell);

// A list's line that reads back cell by cell: each text escaped
// (EscapedText), guarded against formulas, and in double quotes, a quote
// doubled, where it holds a quote or the separator (in CSV, where it was
// guarded too); joined by the separator.
std::string ListLine(std::span<const std::string> texts, char separator);

// One cell of such a line, of a text already escaped.
std::string ListCell(std::string_view text, char separator);

} // namespace tessaro
