#pragma once

// A plan or a saved list as a file: its whole text, or why it is refused.

#include "controller_store.h"
#include "read_result.h"

#include <cstdint>
#include <string>

namespace tessaro {

// The largest plan or list read: one of as many controllers as a search keeps,
// each well under 1 KiB in any form find writes it (JSON's indentation, an
// information text of escapes, the adapters it was heard through).
inline constexpr std::int64_t MaxSiteFileBytes = std::int64_t{1024} * MaxControllersKept;

// Refused when it is no readable regular file or larger than MaxSiteFileBytes, and when
// it is not UTF-8 text, nor UTF-16 with a byte-order mark, unless
// `otherEncodings`: then as AsciiOfOtherEncoding has it.
ReadResult<std::string> ReadSiteFile(const std::string& path, bool otherEncodings = false);

} // namespace tessaro
