// The nine golden cases. Each runs the tool in a fresh home and compares
// what came back with the golden files of its case name. The exit code is
// always compared first; standard error is decoded once, before its first
// check.

#include <filesystem>
#include <string>

#include <fmt/format.h>

#include "fixture.h"
#include "invocation.h"
#include "platform/process.h"
#include "runner/test.h"
#include "runner/text.h"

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
  const std::int32_t exit_code = output.exit_code;
  const std::int32_t expected_code = golden_exit_code("list_empty");
  runner::check_eq(exit_code, expected_code, "exit code mismatch for list_empty");

  const std::string expected_stdout = golden_stdout("list_empty");
  runner::check_eq_bytes(bytes_of(output.stdout_bytes), bytes_of(expected_stdout));

  const std::string stderr_text = runner::utf8_lossy(output.stderr_bytes);
  runner::check(contains(stderr_text, "No vesks."),
                fmt::format("list_empty stderr should contain 'No vesks.', got: {}", stderr_text));
}

RUNNER_TEST(golden_unknown_cmd, runner::integration) {
  const platform::TempDir home = setup_home();
  const platform::RunOutput output =
      run_tool(vesk_cmd_with(home.path(), {"foobar"}), "failed to run vesk.sh foobar");
  const std::int32_t exit_code = output.exit_code;
  const std::int32_t expected_code = golden_exit_code("unknown_cmd");
  runner::check_eq(exit_code, expected_code, "exit code mismatch for unknown_cmd");

  const std::string stderr_text = runner::utf8_lossy(output.stderr_bytes);
  runner::check(contains(stderr_text, "foobar"),
                fmt::format("unknown_cmd stderr should mention 'foobar', got: {}", stderr_text));
  runner::check(contains(stderr_text, "Usage:"),
                fmt::format("unknown_cmd stderr should contain 'Usage:', got: {}", stderr_text));
}

RUNNER_TEST(golden_stop_nonexistent, runner::integration) {
  const platform::TempDir home = setup_home();
  const platform::RunOutput output = run_tool(vesk_cmd_with(home.path(), {"stop", "nosuchid"}),
                                              "failed to run vesk.sh stop nosuchid");
  const std::int32_t exit_code = output.exit_code;
  const std::int32_t expected_code = golden_exit_code("stop_nonexistent");
  runner::check_eq(exit_code, expected_code, "exit code mismatch for stop_nonexistent");

  const std::string stderr_text = runner::utf8_lossy(output.stderr_bytes);
  runner::check(
      contains(stderr_text, "STOPPED:nosuchid"),
      fmt::format("stop_nonexistent stderr should contain 'STOPPED:nosuchid', got: {}",
                  stderr_text));
}

RUNNER_TEST(golden_cleanup_session_empty, runner::integration) {
  const platform::TempDir home = setup_home();
  const platform::RunOutput output = run_tool(vesk_cmd_with(home.path(), {"cleanup-session"}),
                                              "failed to run vesk.sh cleanup-session");
  const std::int32_t exit_code = output.exit_code;
  const std::int32_t expected_code = golden_exit_code("cleanup_session_empty");
  runner::check_eq(exit_code, expected_code, "exit code mismatch for cleanup_session_empty");
}

RUNNER_TEST(golden_session_resume_empty, runner::integration) {
  const platform::TempDir home = setup_home();
  const platform::RunOutput output = run_tool(vesk_cmd_with(home.path(), {"session-resume"}),
                                              "failed to run vesk.sh session-resume");
  const std::int32_t exit_code = output.exit_code;
  const std::int32_t expected_code = golden_exit_code("session_resume_empty");
  runner::check_eq(exit_code, expected_code, "exit code mismatch for session_resume_empty");
}

RUNNER_TEST(golden_setup, runner::integration) {
  const platform::TempDir home = setup_home();
  const platform::RunOutput output = run_tool(vesk_cmd_with(home.path(), {"setup", "testid"}),
                                              "failed to run vesk.sh setup testid");
  const std::int32_t exit_code = output.exit_code;
  const std::int32_t expected_code = golden_exit_code("setup");
  runner::check_eq(exit_code, expected_code, "exit code mismatch for setup");

  const std::string stderr_text = runner::utf8_lossy(output.stderr_bytes);
  runner::check(contains(stderr_text, "READY:testid"),
                fmt::format("setup stderr should contain 'READY:testid', got: {}", stderr_text));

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

  const platform::RunOutput output = run_tool(
      delivery_cmd(home.path(), "echo 'hello world' | {} deliver recvr senderid"),
      "deliver failed");
  const std::int32_t exit_code = output.exit_code;
  const std::int32_t expected_code = golden_exit_code("deliver");
  runner::check_eq(exit_code, expected_code, "exit code mismatch for deliver");

  const std::string stderr_text = runner::utf8_lossy(output.stderr_bytes);
  runner::check(contains(stderr_text, "SENT:recvr"),
                fmt::format("deliver stderr should contain 'SENT:recvr', got: {}", stderr_text));

  // Best-effort clean-up: its outcome, even a failure to start, changes nothing.
  static_cast<void>(platform::run(vesk_cmd_with(home.path(), {"stop", "recvr"})));
}

RUNNER_TEST(golden_deliver_no_target, runner::integration) {
  const platform::TempDir home = setup_home();
  const platform::RunOutput output =
      run_tool(delivery_cmd(home.path(), "echo 'msg' | {} deliver nosuchid fromid"),
               "deliver_no_target failed");
  const std::int32_t exit_code = output.exit_code;
  const std::int32_t expected_code = golden_exit_code("deliver_no_target");
  runner::check_eq(exit_code, expected_code, "exit code mismatch for deliver_no_target");

  const std::string stderr_text = runner::utf8_lossy(output.stderr_bytes);
  runner::check(
      contains(stderr_text, "NO_PERCH:nosuchid"),
      fmt::format("deliver_no_target stderr should contain 'NO_PERCH:nosuchid', got: {}",
                  stderr_text));
}

RUNNER_TEST(golden_stop_all, runner::integration) {
  const platform::TempDir home = setup_home();
  const platform::RunOutput output =
      run_tool(vesk_cmd_with(home.path(), {"stop", "--all"}), "failed to run vesk.sh stop --all");
  const std::int32_t exit_code = output.exit_code;
  const std::int32_t expected_code = golden_exit_code("stop_all");
  runner::check_eq(exit_code, expected_code, "exit code mismatch for stop_all");
}

}  // namespace golden_vesk
