#pragma once

// A plan or a saved list as a file: its whole text, or why it is refused.

#include "read_result.h"

#include <string>

namespace tessaro {

// Refused when it is no readable regular file or larger than 1 MiB, and when
// it is not UTF-8 text, nor UTF-16 with a byte-order mark, unless
// `otherEncodings`: then as AsciiOfOtherEncoding has it.
ReadResult<std::string> ReadSiteFile(const std::string& path, bool otherEncodings = false);

} // namespace tessaro
