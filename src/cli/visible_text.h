#pragma once

// Texts that come from the network may hold control characters that a
// terminal or a spreadsheet would obey (clear the screen, retitle the window,
// split a row). These are written as visible escapes instead.

#include <string>
#include <string_view>

namespace tessaro::cli {

// UTF-8 text with every C0 control, DEL and C1 control (U+0080..U+009F)
// written as \xHH of its code point; everything else is kept as it is.
std::string VisibleText(std::string_view utf8);

} // namespace tessaro::cli
