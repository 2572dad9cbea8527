/*
 * Turns steady-clock timings into one median figure for the benchmarks.
 */
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

namespace vellacor::bench {

// Needs at least one value; 9, 1, 4, 2 gives (2 + 4) / 2 = 3.
inline double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  auto middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

inline double elapsed_ms(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since)
      .count();
}

}  // namespace vellacor::bench
