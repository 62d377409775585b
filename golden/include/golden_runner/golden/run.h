#pragma once

// Running the tool under test from a case.

#include <chrono>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

#include "golden_runner/platform/process.h"

namespace golden {

// Runs the command to completion (platform::run), or until the runner ends
// the test's runs (fail-fast, an interrupt) or `time_limit` passes. When the
// run cannot be made or is ended, fails the calling test at `where` with
// "<failure_message>: <the error's rendering>"; an empty message stands for
// "failed to run <the command line>". A program that is not there is named
// on a line after that, with where it was looked for. A tool that reports a failure through
// its exit code or output has still run: that is for the checks.
platform::RunOutput run_tool(const platform::Command& command,
                             std::string_view failure_message = {},
                             std::optional<std::chrono::nanoseconds> time_limit = std::nullopt,
                             std::source_location where = std::source_location::current());

// How a case runs its tool: run_tool's settings, and lines the project adds
// when the program is not found (after the line saying where it was looked
// for), such as where to get it.
struct RunSettings {
  std::string failure_message;
  std::optional<std::chrono::nanoseconds> time_limit;
  std::string missing_program_hint;
};

platform::RunOutput run_tool(const platform::Command& command, const RunSettings& settings,
                             std::source_location where = std::source_location::current());

// Runs the command bounded as run_tool does (the runner's stop and
// `time_limit`), and ignores how it went, even a failure to start: for a
// clean-up whose outcome changes nothing.
void run_best_effort(const platform::Command& command,
                     std::optional<std::chrono::nanoseconds> time_limit = std::nullopt);

}  // namespace golden
