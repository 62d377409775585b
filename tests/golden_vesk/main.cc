// The golden suite: every case registered in cases.cc, handed to the runner.

#include <cstdio>
#include <string>
#include <variant>

#include "fixture.h"
#include "golden/bless.h"
#include "run_time_limit.h"
#include "runner/runner.h"
#include "runner/test.h"

int main(int argc, char** argv) {
  // The suite's own settings; the runner checks its own the same way.
  const std::string bless_setting = golden_vesk::golden_files().bless_setting;
  const char* const suite_settings[] = {bless_setting.c_str(), golden_vesk::kRunTimeoutSetting,
                                        "VESK_BINARY", "TEST_TMPDIR"};
  if (const auto error = runner::setting_not_text(suite_settings)) {
    std::fprintf(stderr, "error: %s\n", error->c_str());
    return 101;
  }
  // Read once, before any test runs: a bad value must not surface as nine
  // failed tests.
  if (const auto* error = std::get_if<std::string>(&golden_vesk::run_time_limit_setting())) {
    std::fprintf(stderr, "error: %s\n", error->c_str());
    return 101;
  }
  golden::start_bless_mode(golden_vesk::golden_files());
  runner::runner_main(runner::arguments(argc, argv), runner::registered_tests());
  return 0;
}
