// Golden tests of shout: each case runs the tool and compares what came back
// with its golden files in golden/. SHOUT_BLESS=1 rewrites the files that
// differ. The cases in golden/cases/ are data: one test per NAME.args.
#include <golden_runner/golden/bless.h>
#include <golden_runner/golden/case.h>
#include <golden_runner/golden/data_cases.h>
#include <golden_runner/runner/runner.h>
#include <golden_runner/runner/test.h>

namespace {

const golden::GoldenFiles kGolden{SHOUT_GOLDEN_DIR, "golden", "SHOUT_BLESS"};

// The tool with nothing of this process's environment.
platform::Command shout() {
  platform::Command command(SHOUT_TOOL);
  command.clear_env();
  return command;
}

// The exit code, and what standard error must hold; no standard output.
golden::CaseChecks error_only(golden::CaseChecks::Stderr stderr_golden,
                              std::vector<golden::StderrText> texts = {}) {
  golden::CaseChecks checks;
  checks.stdout_golden = false;
  checks.stderr_golden = stderr_golden;
  checks.stderr_texts = std::move(texts);
  return checks;
}

}  // namespace

RUNNER_TEST(shouts_its_input, runner::integration) {
  golden::run_case(kGolden, "shouts_its_input", shout().stdin_bytes("hello\nworld\n"));
}

RUNNER_TEST(reads_files_from_its_working_directory, runner::integration) {
  golden::run_case(kGolden, "reads_files", shout().arg("greeting.txt").current_dir(SHOUT_DATA_DIR));
}

RUNNER_TEST(sees_only_the_environment_it_is_given, runner::integration) {
  golden::run_case(kGolden, "no_home", shout().arg("--env").arg("HOME"),
                   error_only(golden::CaseChecks::Stderr::ignored, {{"HOME is not set"}}));
}

RUNNER_TEST(rejects_unknown_options, runner::integration) {
  golden::run_case(kGolden, "unknown_option", shout().arg("--whisper"),
                   error_only(golden::CaseChecks::Stderr::golden));
}

int main(int argc, char** argv) {
  golden::start_bless_mode(kGolden);
  const golden::GoldenFiles cases{SHOUT_GOLDEN_DIR "/cases", "golden/cases", "SHOUT_BLESS"};
  golden::DataCaseSettings settings;
  // The date shout stamps on what it writes changes every day.
  settings.redactions.add_pattern("[DATE]", R"(\d{4}-\d{2}-\d{2})");
  golden::register_data_cases(
      cases, "case_", [] { return shout().current_dir(SHOUT_DATA_DIR); }, settings);
  runner::runner_main(runner::arguments(argc, argv), runner::registered_tests());
}
