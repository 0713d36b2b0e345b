#pragma once

// This process's memory figures, for the tests and the benchmark.

#include <fstream>
#include <string>

namespace tessaro::test {

// A memory figure of this process in kB, by its key in /proc/self/status
// ("VmRSS:" resident now, "VmHWM:" peak); 0 where there is none.
inline long ProcessMemoryKb(const std::string& key) {
  std::ifstream status("/proc/self/status");
  std::string field;
  while (status >> field) {
    if (field == key) {
      long kb = 0;
      status >> kb;
      return kb;
    }
    status.ignore(1 << 10, '\n');
  }
  return 0;
}

} // namespace tessaro::test
