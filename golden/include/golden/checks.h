#pragma once

// The checks a case makes after its run, each in the words of the behaviour
// it checks. Every check takes its caller's position, so a failure names the
// line and column of the case, not of this file.

#include <source_location>
#include <string>
#include <string_view>

#include "platform/process.h"

namespace golden_vesk {

// The run's exit code equals <case_name>.exitcode; fails with
// "exit code mismatch for <case_name>" and the two codes otherwise.
void check_golden_exit_code(const platform::RunOutput& output, std::string_view case_name,
                            std::source_location where = std::source_location::current());

// The run's standard output equals the bytes of <case_name>.stdout.
void check_golden_stdout(const platform::RunOutput& output, std::string_view case_name,
                         std::source_location where = std::source_location::current());

// Standard error as the checks read it: UTF-8, invalid sequences as U+FFFD.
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

}  // namespace golden_vesk
