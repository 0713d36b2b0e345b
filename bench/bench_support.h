#pragma once

// Small helpers shared by the benchmarks: clocks, statistics, figures
// collected over repeated runs.

#include "test_support.h" // RunLoopUntil: a real event loop with a deadline

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace tessaro::bench {

using test::RunLoopFor;
using test::RunLoopUntil;

inline std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

inline double Percentile(std::vector<double> values, double p) {
  if (values.empty()) {
    return 0;
  }
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size())))];
}

// One figure, measured once per run of the whole benchmark; printed as
// min / median / max over the runs, so that one noisy run decides nothing.
struct Series {
  std::string Benchmark;
  std::string Unit;
  int Decimals = 1;
  std::string Goal;
  std::vector<double> Values;
};

inline std::vector<Series>& AllSeries() {
  static std::vector<Series> series;
  return series;
}

inline void Sample(const std::string& benchmark, double value, const std::string& unit, int decimals = 1,
                   const std::string& goal = "") {
  auto& all = AllSeries();
  auto found = std::find_if(all.begin(), all.end(), [&](const Series& s) { return s.Benchmark == benchmark; });
  if (found == all.end()) {
    found = all.insert(all.end(), Series{benchmark, unit, decimals, goal, {}});
  }
  found->Values.push_back(value);
  std::printf("  %-52s %.*f %s\n", benchmark.c_str(), decimals, value, unit.c_str());
  std::fflush(stdout);
}

inline std::string Fixed(double value, int decimals = 1) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

} // namespace tessaro::bench
