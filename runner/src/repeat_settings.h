#pragma once

// The settings of CI-grade runs: tests repeated in rounds or retried when
// they fail, flaky tests failing the run, an empty selection failing it.

#include <optional>

#include "golden_runner/runner/options.h"

namespace runner {

// Reads TEST_RUNNER_REPEAT, TEST_RUNNER_FLAKY and TEST_RUNNER_FAIL_IF_EMPTY
// into `options`. A bad value gives the message of the error line ("error:
// {}\n", status 101) that names the setting.
std::optional<OptionError> read_repeat_settings(const Settings& env, RunOptions& options);

}  // namespace runner
