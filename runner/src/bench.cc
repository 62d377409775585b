#include "golden_runner/runner/bench.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

namespace runner {
namespace {

using Clock = std::chrono::steady_clock;

// A sample runs the body this long at least, so that the clock's own cost
// and resolution do not count; the samples together take about a second.
constexpr auto kSampleTime = std::chrono::milliseconds(10);
constexpr std::size_t kSamples = 50;
constexpr std::uint64_t kMostIterations = std::uint64_t{1} << 32;

double nanoseconds_of(std::uint64_t iterations, const std::function<void()>& body) {
  const auto start = Clock::now();
  for (std::uint64_t i = 0; i < iterations; ++i) body();
  return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
}

// How many iterations make one sample last kSampleTime.
std::uint64_t iterations_per_sample(const std::function<void()>& body) {
  std::uint64_t iterations = 1;
  const double wanted = std::chrono::duration<double, std::nano>(kSampleTime).count();
  while (iterations < kMostIterations && nanoseconds_of(iterations, body) < wanted) {
    iterations *= 2;
  }
  return iterations;
}

// The median of the samples, and their spread once the outer 5 % on each
// side are left out, so that one interruption does not make the figure.
BenchFigures figures_of(std::vector<double> per_iteration) {
  std::sort(per_iteration.begin(), per_iteration.end());
  const std::size_t n = per_iteration.size();
  const double median =
      n % 2 == 1 ? per_iteration[n / 2] : (per_iteration[n / 2 - 1] + per_iteration[n / 2]) / 2;
  const std::size_t trimmed = n / 20;
  const double spread = per_iteration[n - 1 - trimmed] - per_iteration[trimmed];
  return {static_cast<std::uint64_t>(median), static_cast<std::uint64_t>(spread), std::nullopt};
}

}  // namespace

void Bencher::iter(const std::function<void()>& body) {
  if (mode_ == Mode::once) {
    body();
    return;
  }
  const std::uint64_t iterations = iterations_per_sample(body);
  std::vector<double> per_iteration;
  per_iteration.reserve(kSamples);
  for (std::size_t sample = 0; sample < kSamples; ++sample) {
    per_iteration.push_back(nanoseconds_of(iterations, body) / static_cast<double>(iterations));
  }
  BenchFigures figures = figures_of(std::move(per_iteration));
  if (bytes_ > 0 && figures.median_ns > 0) {
    const double bytes_per_second =
        static_cast<double>(bytes_) * 1e9 / static_cast<double>(figures.median_ns);
    figures.mib_per_second = static_cast<std::uint64_t>(bytes_per_second / (1024 * 1024));
  }
  figures_ = figures;
}

}  // namespace runner
