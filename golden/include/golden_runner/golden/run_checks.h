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
#include "golden_runner/golden/matching.h"
#include "golden_runner/platform/process.h"

namespace golden {

// The run's exit code equals <case_name>.exitcode. Otherwise fails with
// "exit code differs from <golden file>", the produced and the golden code
// (in the byte-lists form: the equality-failure text "assertion `left ==
// right` failed: exit code mismatch for <case_name>", left: the run's code,
// right: the golden one), followed by the end of both output streams.
void check_exit_code(const GoldenFiles& files, const platform::RunOutput& output,
                     std::string_view case_name,
                     std::source_location where = std::source_location::current());

// The run's standard output equals the bytes of <case_name>.stdout.
// Otherwise fails with "standard output differs from <golden file>" and the
// line difference (the golden lines '-', the produced ones '+'); where a
// side is not text, its first and last bytes. In the byte-lists form, the
// equality-failure text of the two whole byte lists comes first instead.
// The result file's message is the "differs from" line in both forms.
void check_stdout(const GoldenFiles& files, const platform::RunOutput& output,
                  std::string_view case_name,
                  std::source_location where = std::source_location::current());

// The same for standard error and <case_name>.stderr.
void check_stderr(const GoldenFiles& files, const platform::RunOutput& output,
                  std::string_view case_name,
                  std::source_location where = std::source_location::current());

// The same two with redactions applied to the produced stream first and,
// when `comparison` says so, the golden file's wildcards (golden/matching.h).
// Bless writes the redacted stream, keeping the wildcard lines that match.
void check_stdout(const GoldenFiles& files, const platform::RunOutput& output,
                  std::string_view case_name, const Comparison& comparison,
                  std::source_location where = std::source_location::current());
void check_stderr(const GoldenFiles& files, const platform::RunOutput& output,
                  std::string_view case_name, const Comparison& comparison,
                  std::source_location where = std::source_location::current());

// Standard error as text: UTF-8, invalid sequences as U+FFFD. Fails the
// calling test at `where` when a stream kept in a scratch file cannot be
// read back.
std::string decoded_stderr(const platform::RunOutput& output,
                           std::source_location where = std::source_location::current());

// `stderr_text` holds `marker`; fails with
// "<case_name> stderr should contain '<marker>', got: <stderr_text>".
void check_stderr_contains(std::string_view stderr_text, std::string_view marker,
                           std::string_view case_name,
                           std::source_location where = std::source_location::current());

// The same check for a word the tool must name back: "... should mention ...".
void check_stderr_mentions(std::string_view stderr_text, std::string_view word,
                           std::string_view case_name,
                           std::source_location where = std::source_location::current());

// Either of them with its verb: "<case_name> stderr should <verb> '<text>', got: ...".
void check_stderr_has(std::string_view stderr_text, std::string_view text,
                      std::string_view case_name, std::string_view verb,
                      std::source_location where = std::source_location::current());

}  // namespace golden
