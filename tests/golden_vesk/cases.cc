// The nine golden cases, one row each: the tool's arguments (or the
// delivery script) and the texts standard error must hold. Each runs the
// tool in a fresh home and hands the run to the golden library's case
// checks: the exit code first, then standard output where the case has a
// golden copy of it (list_empty alone), then the standard error texts, in
// the order given. Every failure names the row of its case.

#include <filesystem>
#include <initializer_list>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "fixture.h"
#include "golden_runner/golden/case.h"
#include "golden_runner/platform/process.h"
#include "golden_runner/runner/test.h"
#include "invocation.h"

namespace golden_vesk {
namespace {

namespace fs = std::filesystem;

golden::StderrText contains(std::string text) { return {std::move(text), "contain"}; }
golden::StderrText mentions(std::string text) { return {std::move(text), "mention"}; }

// The exit code always; standard output where asked; standard error only
// through the texts it must hold.
golden::CaseChecks checks(std::vector<golden::StderrText> stderr_texts = {},
                          bool stdout_golden = false) {
  golden::CaseChecks checks;
  checks.stdout_golden = stdout_golden;
  checks.stderr_golden = golden::CaseChecks::Stderr::ignored;
  checks.stderr_texts = std::move(stderr_texts);
  return checks;
}

platform::Command vesk_cmd_with(const fs::path& home, std::initializer_list<const char*> args) {
  platform::Command command = vesk_cmd(home);
  for (const char* arg : args) command.arg(arg);
  return command;
}

// A direct run of the tool in `home`. The message for a run that cannot be
// made reads "failed to run vesk.sh <arguments>": the suite's fixed texts
// name the tool so, whatever its file is called.
void direct_case_in(const fs::path& home, std::string_view case_name,
                    std::initializer_list<const char*> args, const golden::CaseChecks& checks,
                    std::source_location where = std::source_location::current()) {
  std::string message = "failed to run vesk.sh";
  for (const char* arg : args) message.append(" ").append(arg);
  platform::Command command = vesk_cmd_with(home, args);
  // The cases never read the output back: a large stream stays in its
  // scratch file.
  command.hold_output_up_to(golden::kCaseHeldOutput);
  golden::run_case(golden_files(), case_name, command, checks, run_settings(message, command),
                   where);
}

void direct_case(std::string_view case_name, std::initializer_list<const char*> args,
                 const golden::CaseChecks& checks,
                 std::source_location where = std::source_location::current()) {
  const platform::TempDir home = setup_home();
  direct_case_in(home.path(), case_name, args, checks, where);
}

// The delivery pipeline with `script` in `home`; `message` for a run that
// cannot be made.
void delivery_case(const fs::path& home, std::string_view case_name, std::string_view script,
                   std::string_view message, const golden::CaseChecks& checks,
                   std::source_location where = std::source_location::current()) {
  platform::Command command = delivery_cmd(home, script);
  command.hold_output_up_to(golden::kCaseHeldOutput);
  // Every failure of the case names the bash the pipeline ran.
  const runner::FailureNote shell(shell_note(command));
  golden::run_case(golden_files(), case_name, command, checks,
                   run_settings(std::string(message), command), where);
}

}  // namespace

RUNNER_TEST(golden_list_empty, runner::integration) {
  direct_case("list_empty", {"list"}, checks({contains("No vesks.")}, /*stdout_golden=*/true));
}

RUNNER_TEST(golden_unknown_cmd, runner::integration) {
  direct_case("unknown_cmd", {"foobar"}, checks({mentions("foobar"), contains("Usage:")}));
}

RUNNER_TEST(golden_stop_nonexistent, runner::integration) {
  direct_case("stop_nonexistent", {"stop", "nosuchid"}, checks({contains("STOPPED:nosuchid")}));
}

RUNNER_TEST(golden_cleanup_session_empty, runner::integration) {
  direct_case("cleanup_session_empty", {"cleanup-session"}, checks());
}

RUNNER_TEST(golden_session_resume_empty, runner::integration) {
  direct_case("session_resume_empty", {"session-resume"}, checks());
}

RUNNER_TEST(golden_setup, runner::integration) {
  const platform::TempDir home = setup_home();
  direct_case_in(home.path(), "setup", {"setup", "testid"}, checks({contains("READY:testid")}));

  // Any kind of entry will do, and a symbolic link counts by its target.
  std::error_code ignored;
  // Separators of the system: a verbatim (\\?\) home takes no forward slash.
  const fs::path ready = fs::path(".qev/veskery/testid/ready").make_preferred();
  runner::check(fs::exists(home.path() / ready, ignored),
                "assertion failed: home.path().join(\".qev/veskery/testid/ready\").exists()");
}

RUNNER_TEST(golden_deliver, runner::integration) {
  const platform::TempDir home = setup_home();
  // Only a run that cannot be made fails here; what the setup reports is
  // left to the delivery checks.
  run_tool(vesk_cmd_with(home.path(), {"setup", "recvr"}), "setup recvr failed");
  delivery_case(home.path(), "deliver", "echo 'hello world' | {} deliver recvr senderid",
                "deliver failed", checks({contains("SENT:recvr")}));
  // Best-effort clean-up: its outcome, even a failure to start, changes nothing.
  run_tool_best_effort(vesk_cmd_with(home.path(), {"stop", "recvr"}));
}

RUNNER_TEST(golden_deliver_no_target, runner::integration) {
  const platform::TempDir home = setup_home();
  delivery_case(home.path(), "deliver_no_target", "echo 'msg' | {} deliver nosuchid fromid",
                "deliver_no_target failed", checks({contains("NO_PERCH:nosuchid")}));
}

RUNNER_TEST(golden_stop_all, runner::integration) {
  direct_case("stop_all", {"stop", "--all"}, checks());
}

}  // namespace golden_vesk
