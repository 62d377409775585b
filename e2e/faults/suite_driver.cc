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
  command.arg("-c").arg(redirect + "; exec \"$0\" \"$@\"").arg(FAULTS_SUITE);
  for (const auto& arg : args) command.arg(arg);
  command.set_env("TMPDIR", temp_dir().string());
  for (const auto& [key, value] : env) command.set_env(key, value);
  return command;
}

SuiteRun run_command(const platform::Command& command) {
  auto result = platform::run(command);
  EXPECT_TRUE(result.ok()) << result.error().debug();
  if (!result.ok()) return {};
  return {result.value().exit_code, std::move(result.value().stdout_bytes),
          std::move(result.value().stderr_bytes)};
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool contains(const std::string& text, const std::string& needle) {
  return text.find(needle) != std::string::npos;
}

std::size_t count_of(const std::string& text, const std::string& needle) {
  std::size_t count = 0;
  for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) {
    ++count;
  }
  return count;
}

}  // namespace faults
