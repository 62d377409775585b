/*
 * Runs a case's tool and holds the result against the case's golden files. run_case limits how
 * much output is held, runs the command, hands the result to check_case and returns it for the
 * caller's own checks. check_case goes from the exit code to standard output, then standard error.
 */
#include "golden_runner/golden/case.h"

#include <filesystem>
#include <system_error>

#include "golden_runner/golden/run_checks.h"
#include "golden_runner/runner/test.h"

namespace golden {

void check_case(const GoldenFiles& files, const platform::RunOutput& output,
                std::string_view case_name, const CaseChecks& checks, std::source_location where) {
  check_exit_code(files, output, case_name, where);
  if (checks.stdout_golden) check_stdout(files, output, case_name, checks.comparison, where);
  bool stderr_golden = checks.stderr_golden == CaseChecks::Stderr::golden;
  if (checks.stderr_golden == CaseChecks::Stderr::if_golden_file) {
    std::error_code ignored;
    // A lookup error counts as no file, so standard error is then not compared. For the same
    // reason a bless does not create a .stderr file that is absent.
    stderr_golden =
        std::filesystem::exists(files.path(std::string(case_name) + ".stderr"), ignored);
  }
  if (stderr_golden) check_stderr(files, output, case_name, checks.comparison, where);
  if (checks.stderr_texts.empty()) return;
  const std::string stderr_text = decoded_stderr(output);
  for (const StderrText& wanted : checks.stderr_texts) {
    check_stderr_has(stderr_text, wanted.text, case_name, wanted.verb, where);
  }
}

platform::RunOutput run_case(const GoldenFiles& files, std::string_view case_name,
                             const platform::Command& command, const CaseChecks& checks,
                             const RunSettings& settings, std::source_location where) {
  // A copy, because the test after the checks asks whether the caller set a limit, and `bounded`
  // has one by then.
  platform::Command bounded = command;
  if (!command.held_output_limit) bounded.hold_output_up_to(kCaseHeldOutput);
  platform::RunOutput output = run_tool(bounded, settings, where);
  check_case(files, output, case_name, checks, where);
  if (command.held_output_limit) return output;
  // Past the checks the streams matched their golden files (held already)
  // or were not compared.
  if (auto held = platform::hold_streams(output); !held) {
    runner::fail("the output of " + platform::command_line(command) +
                     " could not be held: " + held.error().text(),
                 where);
  }
  return output;
}

}  // namespace golden
