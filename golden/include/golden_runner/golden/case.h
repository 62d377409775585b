#pragma once

// A whole case in one call: run the tool, then check its exit code, standard
// output and standard error against the case's golden files, in that order.
//
//   RUNNER_TEST(shouts_its_input, runner::integration) {
//     golden::run_case(files, "shouts_its_input", platform::Command(TOOL).stdin_bytes("hi\n"));
//   }
//
// A missing golden file fails naming the file and the bless setting that
// writes it (in the readable failure form).

#include <cstdint>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "golden_runner/golden/files.h"
#include "golden_runner/golden/matching.h"
#include "golden_runner/golden/run.h"
#include "golden_runner/platform/process.h"
#include "golden_runner/runner/difference.h"

namespace golden {

// A text standard error must hold. A failure reads "<case> stderr should
// <verb> '<text>', got: <the whole standard error>".
struct StderrText {
  std::string text;
  std::string verb = "contain";
};

struct CaseChecks {
  // Standard output against <case>.stdout.
  bool stdout_golden = true;
  // Standard error against <case>.stderr: when that file is there (bless
  // then rewrites it), always, or never.
  enum class Stderr { if_golden_file, golden, ignored };
  Stderr stderr_golden = Stderr::if_golden_file;
  // Texts standard error must hold, checked in order after the golden files
  // (standard error decoded once, as UTF-8 with U+FFFD).
  std::vector<StderrText> stderr_texts;
  // How the streams are compared: redactions and wildcards.
  Comparison comparison;
};

// How much of each output stream a case's run holds: a larger stream waits
// in a scratch file, and is compared, blessed and listed in a failure from
// there, so that a flood of output costs no memory.
inline constexpr std::uint64_t kCaseHeldOutput = runner::kDifferenceSizeLimit;

// The checks of `checks` on a finished run, every failure at `where`.
void check_case(const GoldenFiles& files, const platform::RunOutput& output,
                std::string_view case_name, const CaseChecks& checks = {},
                std::source_location where = std::source_location::current());

// Runs `command` (run_tool with `settings`, holding kCaseHeldOutput of each
// stream unless the command sets its own limit), then check_case. The
// run's output, for checks of the project's own: held whole, as run_tool
// gives it, unless the command set a limit.
platform::RunOutput run_case(const GoldenFiles& files, std::string_view case_name,
                             const platform::Command& command, const CaseChecks& checks = {},
                             const RunSettings& settings = {},
                             std::source_location where = std::source_location::current());

}  // namespace golden
