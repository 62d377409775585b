// The golden suite: every case registered in cases.cc, handed to the runner.

#include <string>
#include <variant>

#include "fixture.h"
#include "golden_runner/golden/bless.h"
#include "golden_runner/golden/start.h"
#include "golden_runner/runner/runner.h"
#include "golden_runner/runner/test.h"
#include "run_time_limit.h"

int main(int argc, char** argv) {
  // The suite's own settings, each refused through golden::refuse_start
  // before any test runs; the runner checks its own the same way.
  // VESK_BINARY is not among them: a value that is not text means the
  // default tool, as documented.
  const std::string bless_setting = golden_vesk::golden_files().bless_setting;
  const char* const suite_settings[] = {bless_setting.c_str(), golden_vesk::kRunTimeoutSetting,
                                        "TEST_TMPDIR"};
  if (const auto error = runner::setting_not_text(suite_settings)) golden::refuse_start(*error);
  // Read once: a bad value must not surface as nine failed tests.
  if (const auto* error = std::get_if<std::string>(&golden_vesk::run_time_limit_setting())) {
    golden::refuse_start(*error);
  }
  golden::start_bless_mode(golden_vesk::golden_files());
  runner::runner_main(runner::arguments(argc, argv), runner::registered_tests());
  return 0;
}
