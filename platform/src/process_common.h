#pragma once

// What every system's child-process runner shares before it starts a child.

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "golden_runner/platform/os_error.h"
#include "golden_runner/platform/process.h"

namespace platform {

// Why a run must not start: a command that cannot reach the child intact
// (InvalidInput: a NUL byte in any text, which the system's calls would cut
// short; an environment name that is empty or holds '='), or a stop that
// was requested already (Interrupted). Nothing when it may start.
std::optional<Error> refusal_before_start(const Command& command, const RunLimits& limits);

// Whether two environment names are the same variable: exactly equal on
// POSIX systems, equal without regard to case on Windows.
bool same_env_name(std::string_view a, std::string_view b);

// The program as the child is started with: a relative path with a
// directory in it made absolute against this process's working directory
// when the command names another one, so that it means the same file with
// and without it. Anything else unchanged.
std::string program_for_start(const Command& command);

// The child's environment as "NAME=value" entries: `inherited` (this
// process's entries, in the system's own text) unless the command clears
// it, less the removed names and those the command sets, then the
// command's settings, the last of a name winning. `text` turns UTF-8 into
// the system's text; `same_name` compares two names in it. A name ends at
// the first '=' after its first character (Windows keeps entries such as
// "=C:=C:\dir").
template <class Text, class ToText, class SameName>
std::vector<Text> child_environment(const Command& command, std::vector<Text> inherited,
                                    ToText text, SameName same_name) {
  const auto name_of = [](const Text& entry) {
    return entry.substr(0, entry.find(typename Text::value_type('='), entry.empty() ? 0 : 1));
  };
  std::vector<Text> names;
  for (const std::string& name : command.removed_env) names.push_back(text(name));
  for (const auto& setting : command.env) names.push_back(text(setting.first));
  std::vector<Text> entries;
  if (command.inherit_env) {
    for (Text& entry : inherited) {
      const Text name = name_of(entry);
      bool dropped = false;
      for (const Text& other : names) dropped = dropped || same_name(name, other);
      if (!dropped) entries.push_back(std::move(entry));
    }
  }
  const std::size_t first_setting = command.removed_env.size();
  for (std::size_t i = 0; i < command.env.size(); ++i) {
    bool overridden = false;
    for (std::size_t j = i + 1; j < command.env.size(); ++j) {
      overridden = overridden || same_name(names[first_setting + i], names[first_setting + j]);
    }
    if (!overridden) {
      entries.push_back(names[first_setting + i] + typename Text::value_type('=') +
                        text(command.env[i].second));
    }
  }
  return entries;
}

// Whether the program is a bare name, which the start looks up on PATH.
bool is_bare_program_name(std::string_view program);

}  // namespace platform
