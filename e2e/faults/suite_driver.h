#pragma once

// Runs the fault sandbox's copy of the golden suite in a private work
// directory whose tmp/ is the suite's TMPDIR.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/process.h"
#include "platform/temp_dir.h"

namespace faults {

using Env = std::vector<std::pair<std::string, std::string>>;

inline constexpr const char* kAllTests[] = {
    "golden_cleanup_session_empty", "golden_deliver",      "golden_deliver_no_target",
    "golden_list_empty",            "golden_session_resume_empty", "golden_setup",
    "golden_stop_all",              "golden_stop_nonexistent",     "golden_unknown_cmd",
};

struct SuiteRun {
  int exit_code = -1;
  std::string out;
  std::string err;
};

class Workspace {
 public:
  Workspace();

  const std::filesystem::path& path() const { return dir_.path(); }
  std::filesystem::path temp_dir() const { return path() / "tmp"; }

  // The suite with `args`, TMPDIR set to temp_dir() and `env` added.
  platform::Command suite_command(const std::vector<std::string>& args, const Env& env = {}) const;
  // The suite started by bash after `redirect` (such as "exec >/dev/full").
  platform::Command redirected_suite_command(const std::string& redirect,
                                             const std::vector<std::string>& args,
                                             const Env& env = {}) const;

 private:
  platform::TempDir dir_;
};

// A redirect that closes every descriptor above 2 that this process
// inherited, so that the suite starts with its three standard streams only.
inline constexpr const char* kCloseInheritedDescriptors =
    "for fd in $(ls /proc/$$/fd); do [ \"$fd\" -gt 2 ] && eval \"exec $fd>&-\"; done 2>/dev/null";

// Runs a command to completion; a run that cannot be made is a test failure.
SuiteRun run_command(const platform::Command& command);

std::string read_file(const std::filesystem::path& path);
bool contains(const std::string& text, const std::string& needle);
std::size_t count_of(const std::string& text, const std::string& needle);

}  // namespace faults
