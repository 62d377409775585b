// The smallest suite on top of the runner, as docs/library.md shows it.
#include "golden_runner/runner/bench.h"
#include "golden_runner/runner/runner.h"
#include "golden_runner/runner/test.h"

RUNNER_TEST(adds_numbers, runner::unit) { runner::check_eq(1 + 1, 2, "arithmetic"); }

RUNNER_TEST(not_ready_yet, runner::unit, runner::ignored("waits for the parser")) {}

RUNNER_BENCH(sums_a_range, runner::unit) {
  bencher.iter([] {
    volatile long sum = 0;
    for (long i = 0; i < 1000; ++i) sum = sum + i;
  });
}

int main(int argc, char** argv) {
  runner::runner_main(runner::arguments(argc, argv), runner::registered_tests());
}
