// A suite in another project, linked against the installed runner.
#include "runner/runner.h"
#include "runner/test.h"

#include <cstddef>
#include <string>

// Defines three tests, one of them ignored with a reason, and a main that hands the command line
// and the registered tests to runner_main.
RUNNER_TEST(parses_numbers, runner::unit) {
  runner::check_eq(6 * 7, 42, "multiplication");
}

RUNNER_TEST(talks_to_the_service, runner::integration) {
  runner::check_eq(std::string("pong").size(), std::size_t{4}, "reply length");
}

RUNNER_TEST(waits_for_the_network, runner::integration, runner::ignored("no network in CI")) {}

int main(int argc, char** argv) {
  runner::runner_main(runner::arguments(argc, argv), runner::registered_tests());
}
