#include "invocation.h"

#include <optional>
#include <string>

#include "fixture.h"
#include "golden_runner/golden/run.h"
#include "golden_runner/platform/environment.h"
#include "golden_runner/platform/path_text.h"
#include "golden_runner/runner/text.h"
#include "quoting.h"
#include "run_time_limit.h"

namespace golden_vesk {

namespace fs = std::filesystem;

namespace {

// The shell of the delivery pipelines, found on PATH.
constexpr const char* kShell = "bash";

// Where a bash comes from where none is installed by default.
constexpr const char* kBashHint =
    "bash runs the pipelines: on Windows install Git for Windows and put the directory that "
    "holds its bash.exe on PATH; under Wine put the directory of a Windows bash.exe (this "
    "project builds a stand-in for the delivery cases, docs/windows.md \"Windows by hand\") on "
    "WINEPATH";

// HOME, USERPROFILE, QEV_HOME, VESK, LIVE, in that order.
void add_isolated_environment(platform::Command& command, const fs::path& home,
                              const fs::path& tool) {
  const std::string tool_text = slash_path(tool);
  command.set_env("HOME", platform::path_text(home))
      .set_env("USERPROFILE", platform::path_text(home))
      .set_env("QEV_HOME", platform::path_text(home / ".qev"))
      .set_env("VESK", tool_text)
      .set_env("LIVE", tool_text + " live");
}

}  // namespace

fs::path tool_path() {
  const std::optional<std::string> value = platform::environment_variable("VESK_BINARY");
  if (value && runner::is_valid_utf8(*value)) return platform::path_from_text(*value);
  return vesk_bin();
}

platform::Command vesk_cmd(const fs::path& home) {
  const fs::path tool = tool_path();
  platform::Command command(platform::path_text(tool));
  add_isolated_environment(command, home, tool);
  return command;
}

platform::Command delivery_cmd(const fs::path& home, std::string_view script_template) {
  const fs::path tool = vesk_bin();
  // Quoted only when needed, so that a project path with blanks or shell
  // characters cannot change what the script runs.
  const std::string word = shell_word(slash_path(tool));
  std::string script(script_template);
  const auto slot = script.find("{}");
  if (slot != std::string::npos) script.replace(slot, 2, word);

  platform::Command command(kShell);
  command.arg("-c").arg(std::move(script));
  add_isolated_environment(command, home, tool);
  return command;
}

std::string shell_note(const platform::Command& delivery) {
  const std::optional<std::string> shell = platform::program_location(delivery);
  return shell ? "the pipeline ran the bash at `" + *shell + "`" : std::string();
}

void run_tool_best_effort(const platform::Command& command) {
  golden::run_best_effort(command, run_time_limit());
}

golden::RunSettings run_settings(std::string failure_message, const platform::Command& command) {
  // The runner may end the run (fail-fast, an interrupt); the time limit is
  // the suite's own, opt-in.
  return {std::move(failure_message), run_time_limit(), command.program == kShell ? kBashHint : ""};
}

platform::RunOutput run_tool(const platform::Command& command, std::string_view failure_message,
                             std::source_location where) {
  return golden::run_tool(command, run_settings(std::string(failure_message), command), where);
}

}  // namespace golden_vesk
