#pragma once

// Small helpers shared by the benchmarks: clocks, statistics, a table.

#include "test_support.h" // RunLoopUntil: a real event loop with a deadline

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace tessaro::bench {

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

struct Row {
  std::string Benchmark;
  std::string Figure;
  std::string Goal;
};

inline std::vector<Row>& Results() {
  static std::vector<Row> rows;
  return rows;
}

inline void Report(std::string benchmark, std::string figure, std::string goal = "") {
  std::printf("  %-52s %s\n", benchmark.c_str(), figure.c_str());
  std::fflush(stdout);
  Results().push_back({std::move(benchmark), std::move(figure), std::move(goal)});
}

inline std::string Fixed(double value, int decimals = 1) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

} // namespace tessaro::bench
