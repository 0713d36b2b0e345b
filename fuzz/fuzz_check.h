#pragma once

// A broken invariant ends the run with its name, so libFuzzer keeps the input.

#include <cstdio>
#include <cstdlib>

namespace tessaro::fuzz {

inline void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
  }
}

} // namespace tessaro::fuzz
