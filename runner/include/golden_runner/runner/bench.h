#pragma once

// Benchmarks: registered like tests, measured with --bench.
//
//   RUNNER_BENCH(parse_settings) {
//     bencher.iter([] { parse(kSettings); });
//   }
//
// Without --bench a benchmark is an ordinary test that runs its body once.
// With --bench the benchmarks run after the tests, one after another, and
// report the median time of one iteration and the spread of the samples.

#include <cstdint>
#include <functional>
#include <optional>

#include "golden_runner/runner/reporter.h"
#include "golden_runner/runner/test.h"

namespace runner {

class Bencher {
 public:
  enum class Mode { once, measure };
  explicit Bencher(Mode mode) : mode_(mode) {}

  // Runs `body`: once, or in timed samples of many iterations.
  void iter(const std::function<void()>& body);
  // The bytes one iteration handles, for a throughput figure.
  void set_bytes(std::uint64_t bytes) { bytes_ = bytes; }

  // The figures of the last iter() in the measure mode.
  std::optional<BenchFigures> figures() const { return figures_; }

 private:
  Mode mode_;
  std::uint64_t bytes_ = 0;
  std::optional<BenchFigures> figures_;
};

#define RUNNER_BENCH(name, ...)                                                                \
  static void name(::runner::Bencher&);                                                        \
  static const ::runner::Registration runner_registration_##name{                              \
      #name,                                                                                   \
      &name,                                                                                   \
      RUNNER_DETAIL_NAME_OFFSET(sizeof("RUNNER_BENCH("), sizeof(#name), sizeof(#__VA_ARGS__)), \
      {__VA_ARGS__}};                                                                          \
  static void name([[maybe_unused]] ::runner::Bencher& bencher)

}  // namespace runner
