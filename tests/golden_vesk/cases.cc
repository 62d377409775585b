// The nine golden cases. Each runs the tool in a fresh home and compares
// what came back with the golden files of its case name. The exit code is
// always compared first; standard error is decoded once, before its first
// check.

#include <filesystem>
#include <initializer_list>
#include <string>

#include "fixture.h"
#include "golden_runner/golden/run_checks.h"
#include "golden_runner/platform/process.h"
#include "golden_runner/runner/test.h"
#include "invocation.h"

namespace golden_vesk {
namespace {

platform::Command vesk_cmd_with(const std::filesystem::path& home,
                                std::initializer_list<const char*> args) {
  platform::Command command = vesk_cmd(home);
  for (const char* arg : args) command.arg(arg);
  return command;
}

}  // namespace

RUNNER_TEST(golden_list_empty, runner::integration) {
  const platform::TempDir home = setup_home();
  const platform::RunOutput output =
      run_tool(vesk_cmd_with(home.path(), {"list"}), "failed to run vesk.sh list");
  golden::check_exit_code(golden_files(), output, "list_empty");
  golden::check_stdout(golden_files(), output, "list_empty");
  const std::string stderr_text = golden::decoded_stderr(output);
  golden::check_stderr_contains(stderr_text, "No vesks.", "list_empty");
}

RUNNER_TEST(golden_unknown_cmd, runner::integration) {
  const platform::TempDir home = setup_home();
  const platform::RunOutput output =
      run_tool(vesk_cmd_with(home.path(), {"foobar"}), "failed to run vesk.sh foobar");
  golden::check_exit_code(golden_files(), output, "unknown_cmd");
  const std::string stderr_text = golden::decoded_stderr(output);
  golden::check_stderr_mentions(stderr_text, "foobar", "unknown_cmd");
  golden::check_stderr_contains(stderr_text, "Usage:", "unknown_cmd");
}

RUNNER_TEST(golden_stop_nonexistent, runner::integration) {
  const platform::TempDir home = setup_home();
  const platform::RunOutput output = run_tool(vesk_cmd_with(home.path(), {"stop", "nosuchid"}),
                                              "failed to run vesk.sh stop nosuchid");
  golden::check_exit_code(golden_files(), output, "stop_nonexistent");
  const std::string stderr_text = golden::decoded_stderr(output);
  golden::check_stderr_contains(stderr_text, "STOPPED:nosuchid", "stop_nonexistent");
}

RUNNER_TEST(golden_cleanup_session_empty, runner::integration) {
  const platform::TempDir home = setup_home();
  const platform::RunOutput output = run_tool(vesk_cmd_with(home.path(), {"cleanup-session"}),
                                              "failed to run vesk.sh cleanup-session");
  golden::check_exit_code(golden_files(), output, "cleanup_session_empty");
}

RUNNER_TEST(golden_session_resume_empty, runner::integration) {
  const platform::TempDir home = setup_home();
  const platform::RunOutput output = run_tool(vesk_cmd_with(home.path(), {"session-resume"}),
                                              "failed to run vesk.sh session-resume");
  golden::check_exit_code(golden_files(), output, "session_resume_empty");
}

RUNNER_TEST(golden_setup, runner::integration) {
  const platform::TempDir home = setup_home();
  const platform::RunOutput output = run_tool(vesk_cmd_with(home.path(), {"setup", "testid"}),
                                              "failed to run vesk.sh setup testid");
  golden::check_exit_code(golden_files(), output, "setup");
  const std::string stderr_text = golden::decoded_stderr(output);
  golden::check_stderr_contains(stderr_text, "READY:testid", "setup");

  // Any kind of entry will do, and a symbolic link counts by its target.
  std::error_code ignored;
  runner::check(std::filesystem::exists(home.path() / ".qev/veskery/testid/ready", ignored),
                "assertion failed: home.path().join(\".qev/veskery/testid/ready\").exists()");
}

RUNNER_TEST(golden_deliver, runner::integration) {
  const platform::TempDir home = setup_home();
  // Only a run that cannot be made fails here; what the setup reports is
  // left to the delivery checks.
  run_tool(vesk_cmd_with(home.path(), {"setup", "recvr"}), "setup recvr failed");

  const platform::Command delivery =
      delivery_cmd(home.path(), "echo 'hello world' | {} deliver recvr senderid");
  const runner::FailureNote shell(shell_note(delivery));
  const platform::RunOutput output = run_tool(delivery, "deliver failed");
  golden::check_exit_code(golden_files(), output, "deliver");
  const std::string stderr_text = golden::decoded_stderr(output);
  golden::check_stderr_contains(stderr_text, "SENT:recvr", "deliver");

  // Best-effort clean-up: its outcome, even a failure to start, changes nothing.
  run_tool_best_effort(vesk_cmd_with(home.path(), {"stop", "recvr"}));
}

RUNNER_TEST(golden_deliver_no_target, runner::integration) {
  const platform::TempDir home = setup_home();
  const platform::Command delivery =
      delivery_cmd(home.path(), "echo 'msg' | {} deliver nosuchid fromid");
  const runner::FailureNote shell(shell_note(delivery));
  const platform::RunOutput output = run_tool(delivery, "deliver_no_target failed");
  golden::check_exit_code(golden_files(), output, "deliver_no_target");
  const std::string stderr_text = golden::decoded_stderr(output);
  golden::check_stderr_contains(stderr_text, "NO_PERCH:nosuchid", "deliver_no_target");
}

RUNNER_TEST(golden_stop_all, runner::integration) {
  const platform::TempDir home = setup_home();
  const platform::RunOutput output =
      run_tool(vesk_cmd_with(home.path(), {"stop", "--all"}), "failed to run vesk.sh stop --all");
  golden::check_exit_code(golden_files(), output, "stop_all");
}

}  // namespace golden_vesk
