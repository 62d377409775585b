/*
 * Holds the steps of running a child that come before and after the start itself. Command's
 * methods edit two lists, settings and removals, from which child_environment later builds the
 * child's entries. refusal_before_start and program_for_start work on a command before it is
 * started, the two note functions put a failed start into words, and hold_streams brings output
 * kept in files back into memory after a run.
 */
#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <tuple>

#include <fmt/format.h>

#include "golden_runner/platform/path_text.h"
#include "process_common.h"
#include "run_errors.h"

namespace platform {

Command& Command::remove_env(std::string key) {
  // Dropping earlier settings makes the order of calls count: set then removed leaves the variable
  // unset, while a setting added after the removal still reaches the child, because
  // child_environment applies removals to inherited entries only. This has to come before the move
  // below, which empties key.
  std::erase_if(env, [&](const auto& setting) { return same_env_name(setting.first, key); });
  removed_env.push_back(std::move(key));
  return *this;
}

Command& Command::clear_env() {
  env.clear();
  removed_env.clear();
  inherit_env = false;
  return *this;
}

std::string program_for_start(const Command& command) {
  namespace fs = std::filesystem;
  if (command.working_directory.empty()) return command.program;
  const fs::path program = path_from_text(command.program);
  // With this process in /work and another directory named for the child, "bin/tool" becomes
  // "/work/bin/tool", while "tool" stays bare for the search on PATH.
  if (is_absolute_path(program) || !program.has_parent_path()) return command.program;
  return path_text(absolute_path(program));
}

std::optional<Error> refusal_before_start(const Command& command, const RunLimits& limits) {
  const auto has_nul = [](std::string_view text) { return text.find('\0') != text.npos; };
  // NUL bytes are only noted while the texts are scanned, whereas a bad variable name returns at
  // once, so the name is what gets reported when a command has both.
  bool nul = has_nul(command.program);
  for (const std::string& arg : command.args) nul = nul || has_nul(arg);
  for (const auto& [key, value] : command.env) {
    if (key.empty() || key.find('=') != key.npos) {
      return Error::with_message(ErrorKind::InvalidInput,
                                 "environment variable name is empty or contains '='");
    }
    nul = nul || has_nul(key) || has_nul(value);
  }
  for (const std::string& name : command.removed_env) nul = nul || has_nul(name);
  nul = nul || has_nul(command.working_directory);
  if (nul) return Error::with_message(ErrorKind::InvalidInput, "nul byte found in provided data");
  if (!command.working_directory.empty()) {
    std::error_code failed;
    // Comes after the NUL check, so the path looked up is the whole text given. With the error
    // code a failed lookup gives false instead of throwing, and is reported as NotFound too.
    if (!std::filesystem::is_directory(path_from_text(command.working_directory), failed)) {
      return Error::with_message(
          ErrorKind::NotFound,
          "working directory \"" + command.working_directory + "\" is not a directory");
    }
  }
  if (limits.stop && limits.stop->requested()) {
    return stopped_run_error(command, limits.stop->reason().value_or(""));
  }
  return std::nullopt;
}

std::optional<std::string> program_not_found_note(const Command& command, const Error& error) {
  // When the program can be located, something else was not found, and a note blaming the program
  // would mislead.
  if (error.kind() != ErrorKind::NotFound || program_location(command)) return std::nullopt;
  if (is_bare_program_name(command.program)) {
    return fmt::format("program not found: `{}`, looked for in the directories of PATH",
                       command.program);
  }
  std::error_code unknown;
  const std::filesystem::path given = path_from_text(command.program);
  if (is_absolute_path(given)) {
    return fmt::format("program not found: `{}`, looked for at that path", command.program);
  }
  const std::filesystem::path cwd = std::filesystem::current_path(unknown);
  return fmt::format(
      "program not found: `{}`, looked for at that path from the working "
      "directory `{}`",
      command.program, path_text(cwd));
}

std::optional<std::string> program_start_note(const Command& command, const Error& error) {
  // The system's own error only: refusals and ended runs carry none.
  if (!error.os_code() || program_not_found_note(command, error)) return std::nullopt;
  std::error_code unknown;
  // A bare name is left out because a directory of that name in the working directory has no
  // bearing on a search of PATH.
  if (!is_bare_program_name(command.program) &&
      std::filesystem::is_directory(path_from_text(command.program), unknown)) {
    return fmt::format("program is a directory: `{}`, not an executable file", command.program);
  }
  return fmt::format("program could not be started: `{}`", command.program);
}

}  // namespace platform

namespace platform {

Result<void> hold_streams(RunOutput& output) {
  for (auto [name, bytes, file] :
       {std::tuple{"standard output", &output.stdout_bytes, &output.stdout_file},
        std::tuple{"standard error", &output.stderr_bytes, &output.stderr_file}}) {
    if (!*file) continue;
    auto whole = StreamBytes({}, *file).whole();
    if (!whole) return stream_not_read_back(name, whole.error());
    *bytes = std::move(whole).value();
    // The file is let go only after its bytes are in memory. If reading it back fails, this stream
    // keeps its file, though standard output may already have been converted when standard error
    // fails.
    file->reset();
  }
  return {};
}

}  // namespace platform
