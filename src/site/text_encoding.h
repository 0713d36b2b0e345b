#pragma once

// Text between the command line and its files and streams: UTF-8 inside,
// UTF-16 where the protocol's texts are, and what spreadsheets save.

#include <optional>
#include <string>
#include <string_view>

namespace tessaro {

// UTF-8 of a row cell (code points as they are, Latin-1 included).
std::string Utf8(std::u16string_view text);

// UTF-16 of UTF-8 text from the command line or a plan.
std::u16string Utf16(const std::string& text);

// The text without a leading UTF-8 byte-order mark, which spreadsheets write
// when they save "CSV UTF-8".
std::string WithoutByteOrderMark(const std::string& text);

// A file's bytes as UTF-8 text: UTF-8 with or without a byte-order mark, or
// UTF-16 with one (a spreadsheet's "Unicode text"). Nothing for anything
// else, with `badLine` the line where it stops being text.
std::optional<std::string> DecodeText(const std::string& bytes, int& badLine);

// What spreadsheets save in the PC's code page (Shift_JIS, cp1252), as UTF-8,
// so that messages show its names and cells as written; where it cannot be
// decoded, AsciiOfOtherEncoding.
std::string TextOfOtherEncoding(const std::string& bytes);

// Where only plain ASCII can be trusted: its ASCII as it is, every other byte
// as U+FFFD (OtherEncodingMark), so that the cells a command uses can be held
// to ASCII.
std::string AsciiOfOtherEncoding(const std::string& bytes);
inline constexpr std::string_view OtherEncodingMark = "\xEF\xBF\xBD";

} // namespace tessaro
