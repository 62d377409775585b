#pragma once

// Runs the fault sandbox's copy of the golden suite in a private work
// directory whose tmp/ is the suite's TMPDIR.

#include <filesystem>
#include <string>
#include <vector>

#include "files.h"
#include "golden_runner/platform/process.h"
#include "golden_runner/platform/temp_dir.h"
#include "suite_run.h"

namespace faults {

using e2e::contains;
using e2e::count_of;
using e2e::Env;
using e2e::kAllTests;
using e2e::read_file;
using e2e::run_command;
using e2e::SuiteRun;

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

}  // namespace faults
