/*
 * Runs the programs of a case and turns one that gives no output to judge into a test failure.
 * Both public ways share one helper, which applies the stop and the time limit and notes the run,
 * so that blessing can later refuse after a crash. A nonzero exit code is not a failure here: it
 * is returned for the checks to judge.
 */
#include "golden_runner/golden/run.h"

#include <string>
#include <utility>

#include "golden_runner/runner/run_stop.h"
#include "golden_runner/runner/test.h"
#include "runs_without_exit_code.h"

namespace golden {
namespace {

// Every run from a case goes through here: the runner may end it
// (fail-fast, an interrupt), and the time limit applies.
platform::Result<platform::RunOutput> bounded_run(
    const platform::Command& command, std::optional<std::chrono::nanoseconds> time_limit) {
  auto result = platform::run(command, {runner::current_run_stop(), time_limit});
  // An error carries no output and so no exit code to note.
  if (result) runs_without_exit_code::note(command, result.value());
  return result;
}

}  // namespace

// The result is dropped, but a crash is still noted and can stop a later bless of the case.
void run_best_effort(const platform::Command& command,
                     std::optional<std::chrono::nanoseconds> time_limit) {
  static_cast<void>(bounded_run(command, time_limit));
}

platform::RunOutput run_tool(const platform::Command& command, const RunSettings& settings,
                             std::source_location where) {
  auto result = bounded_run(command, settings.time_limit);
  if (!result) {
    const std::string message = settings.failure_message.empty()
                                    ? "failed to run " + platform::command_line(command)
                                    : settings.failure_message;
    std::string text = message + ": " + result.error().debug();
    // The general start note is asked for only when the program was found; the caller's hint
    // follows only the not-found note.
    const auto not_found = platform::program_not_found_note(command, result.error());
    if (const auto note =
            not_found ? not_found : platform::program_start_note(command, result.error())) {
      text += '\n';
      text += *note;
      if (not_found && !settings.missing_program_hint.empty()) {
        text += '\n';
        text += settings.missing_program_hint;
      }
    }
    runner::fail(std::move(text), where);
  }
  return std::move(result).value();
}

platform::RunOutput run_tool(const platform::Command& command, std::string_view failure_message,
                             std::optional<std::chrono::nanoseconds> time_limit,
                             std::source_location where) {
  // The empty last member is the hint, so this form adds none.
  return run_tool(command, RunSettings{std::string(failure_message), time_limit, {}}, where);
}

}  // namespace golden
