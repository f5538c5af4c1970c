#pragma once
// Timing shared by the benchmarks.

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

// The median time of `runs` runs of `action`, in microseconds: steady against the odd slow run.
inline double MedianMicroseconds(int runs, const std::function<void()>& action) {
  std::vector<double> times;
  times.reserve(static_cast<size_t>(runs));
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    action();
    times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
  return times[static_cast<size_t>(runs / 2)];
}
