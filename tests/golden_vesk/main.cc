// The golden suite: every case registered in cases.cc, handed to the runner.

#include <cstdio>
#include <string>
#include <variant>

#include "bless.h"
#include "run_time_limit.h"
#include "runner/runner.h"
#include "runner/test.h"

namespace {

// The error line of the first start-up setting that is invalid. Each is read
// once, before any test runs: a bad value must not surface as nine failed
// tests.
const std::string* start_up_setting_error() {
  if (const auto* error = std::get_if<std::string>(&golden_vesk::run_time_limit_setting())) {
    return error;
  }
  return std::get_if<std::string>(&golden_vesk::bless_setting());
}

}  // namespace

int main(int argc, char** argv) {
  if (const std::string* error = start_up_setting_error()) {
    std::fprintf(stderr, "error: %s\n", error->c_str());
    return 101;
  }
  golden_vesk::start_bless_mode();
  runner::runner_main(runner::arguments(argc, argv), runner::registered_tests());
  return 0;
}
