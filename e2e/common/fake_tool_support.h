#pragma once

// What the e2e fake tools share: environment lookups, whole-file and
// stream writes, and the replies of a correct tool with nothing set up.
// Standard C++ and the platform's text part only (platform_text: the
// environment as UTF-8, paths made from it), so that the fakes need
// nothing else from the project.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "files.h"
#include "golden_runner/platform/environment.h"
#include "golden_runner/platform/path_text.h"

namespace fake_tool {

namespace fs = std::filesystem;

inline std::optional<std::string> env(const std::string& name) {
  return platform::environment_variable(name);
}

// The path that a setting names, as the tool under test makes it.
inline std::optional<fs::path> env_path(const std::string& name) {
  const auto value = env(name);
  if (!value) return std::nullopt;
  return platform::path_from_text(*value);
}

inline long env_number(const char* name, long fallback) {
  const auto value = env(name);
  return value ? std::strtol(value->c_str(), nullptr, 10) : fallback;
}

// A command word as it appears in a setting's name: "session-resume" is
// SESSION_RESUME.
inline std::string word_key(std::string word) {
  for (char& c : word) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    } else if (!(c >= 'A' && c <= 'Z') && !(c >= '0' && c <= '9')) {
      c = '_';
    }
  }
  return word;
}

using e2e::read_file;
using e2e::write_file;

inline void write(std::FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

inline std::string single_quoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Writes `text` to standard error a second after the tool has exited, from
// a process that holds both output streams open until then.
inline bool write_stderr_from_background(const std::string& text) {
  const std::string command = "(sleep 1; printf '%s' " + single_quoted(text) + " >&2) &";
  return std::system(command.c_str()) == 0;
}

struct Reply {
  int exit_code = 0;
  std::string stderr_text;
};

enum class Marker { file, directory, none };

// What a correct tool answers with nothing set up; `setup` leaves the
// ready marker as `marker` says.
inline Reply correct_reply(const std::vector<std::string>& args, Marker marker = Marker::file) {
  const std::string word = args.size() > 1 ? args[1] : "";
  const std::string id = args.size() > 2 ? args[2] : "";
  const fs::path veskery = env_path("QEV_HOME").value_or(".qev") / "veskery";
  if (word == "setup") {
    if (marker != Marker::none) {
      fs::create_directories(veskery / id);
      if (marker == Marker::directory) {
        fs::create_directories(veskery / id / "ready");
      } else {
        write_file(veskery / id / "ready", "");
      }
    }
    return {0, "READY:" + id + "\n"};
  }
  if (word == "deliver") {
    if (fs::exists(veskery / id)) return {0, "SENT:" + id + "\n"};
    return {1, "NO_PERCH:" + id + "\n"};
  }
  if (word == "list") return {0, "No vesks.\n"};
  if (word == "stop") return {0, "STOPPED:" + id + "\n"};
  if (word == "session-resume" || word == "cleanup-session") return {0, ""};
  return {2, "unknown command: " + word + "\nUsage: vesk <command> [args]\n"};
}

}  // namespace fake_tool
