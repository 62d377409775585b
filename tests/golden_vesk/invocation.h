#pragma once

// Running the tool under test with an isolated environment.

#include <filesystem>
#include <source_location>
#include <string>
#include <string_view>

#include "golden_runner/golden/run.h"
#include "golden_runner/platform/process.h"

namespace golden_vesk {

// The executable of direct runs: VESK_BINARY when it is set to valid UTF-8
// (read at every call), else vesk_bin().
std::filesystem::path tool_path();

// A direct command for the tool, without arguments, carrying the isolated
// environment for `home`.
platform::Command vesk_cmd(const std::filesystem::path& home);

// `bash -c SCRIPT`, where SCRIPT is `script_template` with its "{}" replaced
// by the default executable (as one shell word), and the isolated
// environment for `home`. Always the default executable, never VESK_BINARY.
platform::Command delivery_cmd(const std::filesystem::path& home, std::string_view script_template);

// How the cases run the tool: `failure_message` for a run that cannot be
// made, the suite's time limit, and for the delivery pipelines where a bash
// comes from when none is found.
golden::RunSettings run_settings(std::string failure_message, const platform::Command& command);

// The line that names the bash a delivery command runs, as its run finds
// it on PATH ("the pipeline ran the bash at `...`"), for the failures of a
// delivery case: on Windows the first bash on PATH may be another than the
// one meant (WSL's, in System32). Empty when none is there; the run's own
// failure says so then.
std::string shell_note(const platform::Command& delivery);

// Runs the command to completion, or until the runner ends the test's runs
// or the run time limit (if set) passes. When the run cannot be made or is
// ended, fails the calling test with "<failure_message>: <the error's
// rendering>" at `where`.
platform::RunOutput run_tool(const platform::Command& command, std::string_view failure_message,
                             std::source_location where = std::source_location::current());

// Runs the command bounded as run_tool does, and ignores how it went, even
// a failure to start (a clean-up whose outcome changes nothing).
void run_tool_best_effort(const platform::Command& command);

}  // namespace golden_vesk
