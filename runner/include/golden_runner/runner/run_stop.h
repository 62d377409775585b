#pragma once

// Ending a test's child processes from the runner.

#include "golden_runner/platform/run_stop.h"

namespace runner {

// The calling test's RunStop, for every child-process run the test makes
// (platform::RunLimits::stop): the runner requests it when the test's runs
// must end before they finish by themselves (another test failed under
// fail-fast, the report cannot be written, the run was interrupted).
// Threads started with start_captured_thread share their test's. Outside a
// test it is one that is never requested.
platform::RunStop current_run_stop();

}  // namespace runner
