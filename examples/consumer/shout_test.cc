// Golden tests of shout: each case runs the tool and compares what came back
// with its golden files in golden/. SHOUT_BLESS=1 rewrites the files that
// differ. The cases in golden/cases/ are data: one test per NAME.args.
#include <source_location>
#include <string>
#include <string_view>

#include <golden_runner/golden/bless.h>
#include <golden_runner/golden/data_cases.h>
#include <golden_runner/golden/run.h>
#include <golden_runner/golden/run_checks.h>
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

// A helper of this project's: a failure names the case that called it.
void check_shout(std::string_view name, platform::Command command,
                 std::source_location where = std::source_location::current()) {
  const platform::RunOutput output = golden::run_tool(command, {}, std::nullopt, where);
  golden::check_exit_code(kGolden, output, name, where);
  golden::check_stdout(kGolden, output, name, where);
}

}  // namespace

RUNNER_TEST(shouts_its_input, runner::integration) {
  check_shout("shouts_its_input", shout().stdin_bytes("hello\nworld\n"));
}

RUNNER_TEST(reads_files_from_its_working_directory, runner::integration) {
  check_shout("reads_files", shout().arg("greeting.txt").current_dir(SHOUT_DATA_DIR));
}

RUNNER_TEST(sees_only_the_environment_it_is_given, runner::integration) {
  const auto output = golden::run_tool(shout().arg("--env").arg("HOME"));
  golden::check_exit_code(kGolden, output, "no_home");
  golden::check_stderr_contains(golden::decoded_stderr(output), "HOME is not set", "no_home");
}

RUNNER_TEST(rejects_unknown_options, runner::integration) {
  const auto output = golden::run_tool(shout().arg("--whisper"));
  golden::check_exit_code(kGolden, output, "unknown_option");
  golden::check_stderr(kGolden, output, "unknown_option");
}

int main(int argc, char** argv) {
  golden::start_bless_mode(kGolden);
  const golden::GoldenFiles cases{SHOUT_GOLDEN_DIR "/cases", "golden/cases", "SHOUT_BLESS"};
  golden::register_data_cases(cases, "case_", [] { return shout().current_dir(SHOUT_DATA_DIR); });
  runner::runner_main(runner::arguments(argc, argv), runner::registered_tests());
}
