#pragma once

// The checks a golden case makes after running its tool, each against the
// case's golden files. Every check takes its caller's position: a failure
// names the line and column of the case, also when a helper of the
// project's passes its own caller's position on.
//
// In bless mode (golden/bless.h) the checks against golden files rewrite a
// file that differs instead of failing.

#include <source_location>
#include <string>
#include <string_view>

#include "golden_runner/golden/files.h"
#include "golden_runner/platform/process.h"

namespace golden {

// The run's exit code equals <case_name>.exitcode. Otherwise fails with the
// equality-failure text "assertion `left == right` failed: exit code
// mismatch for <case_name>" (left: the run's code, right: the golden one),
// followed by the end of both output streams of the run.
void check_exit_code(const GoldenFiles& files, const platform::RunOutput& output,
                     std::string_view case_name,
                     std::source_location where = std::source_location::current());

// The run's standard output equals the bytes of <case_name>.stdout.
// Otherwise fails with the equality-failure text of the two byte lists,
// followed by their line difference (the golden lines '-', the produced
// ones '+').
void check_stdout(const GoldenFiles& files, const platform::RunOutput& output,
                  std::string_view case_name,
                  std::source_location where = std::source_location::current());

// The same for standard error and <case_name>.stderr.
void check_stderr(const GoldenFiles& files, const platform::RunOutput& output,
                  std::string_view case_name,
                  std::source_location where = std::source_location::current());

// Standard error as text: UTF-8, invalid sequences as U+FFFD.
std::string decoded_stderr(const platform::RunOutput& output);

// `stderr_text` holds `marker`; fails with
// "<case_name> stderr should contain '<marker>', got: <stderr_text>".
void check_stderr_contains(std::string_view stderr_text, std::string_view marker,
                           std::string_view case_name,
                           std::source_location where = std::source_location::current());

// The same check for a word the tool must name back: "... should mention ...".
void check_stderr_mentions(std::string_view stderr_text, std::string_view word,
                           std::string_view case_name,
                           std::source_location where = std::source_location::current());

}  // namespace golden
