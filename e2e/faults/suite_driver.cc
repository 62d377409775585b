/*
 * Builds, without starting them, commands that run the suite directly or through bash, with TMPDIR
 * inside a work directory that each Workspace creates for itself.
 */
#include "suite_driver.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace faults {

namespace fs = std::filesystem;

namespace {

platform::TempDir make_work_dir() {
  auto created = platform::TempDir::create();
  if (!created) throw std::runtime_error("no work directory: " + created.error().debug());
  return std::move(created).value();
}

}  // namespace

// Throws when either directory cannot be made, so a constructed Workspace has its tmp/ in place.
Workspace::Workspace() : dir_(make_work_dir()) { fs::create_directory(temp_dir()); }

platform::Command Workspace::suite_command(const std::vector<std::string>& args,
                                           const Env& env) const {
  platform::Command command(FAULTS_SUITE);
  for (const auto& arg : args) command.arg(arg);
  command.set_env("TMPDIR", temp_dir().string());
  for (const auto& [key, value] : env) command.set_env(key, value);
  return command;
}

platform::Command Workspace::redirected_suite_command(const std::string& redirect,
                                                      const std::vector<std::string>& args,
                                                      const Env& env) const {
  platform::Command command("bash");
  // bash takes the first word after the script as $0 and the rest as "$@", so arguments reach the
  // suite unsplit, while `redirect` is parsed as shell code. exec keeps the redirected descriptors
  // and makes the exit status the suite's own.
  command.arg("-c").arg(redirect + "; exec \"$0\" \"$@\"").arg(FAULTS_SUITE);
  for (const auto& arg : args) command.arg(arg);
  command.set_env("TMPDIR", temp_dir().string());
  for (const auto& [key, value] : env) command.set_env(key, value);
  return command;
}

}  // namespace faults
