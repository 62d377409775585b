#include "golden_runner/golden/data_cases.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>
#include <utility>

#include "golden_runner/golden/run.h"
#include "golden_runner/golden/run_checks.h"
#include "golden_runner/golden/start.h"
#include "golden_runner/golden/text_file.h"
#include "golden_runner/platform/file.h"
#include "golden_runner/platform/path_text.h"
#include "golden_runner/runner/test.h"
#include "golden_runner/runner/text.h"

namespace golden {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kArgsExtension = ".args";

// Runs one case; every failure names `where`.
void run_data_case(const GoldenFiles& files, const std::string& name,
                   const std::function<platform::Command()>& make_command,
                   std::source_location where) {
  const fs::path args_path = files.path(name + std::string(kArgsExtension));
  const auto args = read_file_text(args_path);
  if (!args) {
    runner::fail("Failed to read " + runner::utf8_lossy(platform::path_text(args_path)) + ": " +
                     args.error().text(),
                 where);
  }
  platform::Command command = make_command();
  for (std::string& arg : parse_case_arguments(args.value())) command.arg(std::move(arg));
  std::error_code ignored;
  if (fs::exists(files.path(name + ".stdin"), ignored)) {
    command.stdin_bytes(read_golden_bytes(files, name + ".stdin", where));
  }
  const platform::RunOutput output = run_tool(command, {}, std::nullopt, where);
  check_exit_code(files, output, name, where);
  check_stdout(files, output, name, where);
  if (fs::exists(files.path(name + ".stderr"), ignored)) check_stderr(files, output, name, where);
}

}  // namespace

platform::Result<std::vector<std::string>> data_case_names(const GoldenFiles& files) {
  std::error_code failed;
  fs::directory_iterator entries(files.dir, failed);
  if (failed) return platform::error_from(failed);
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : entries) {
    const std::string file_name = platform::path_text(entry.path().filename());
    if (file_name.size() <= kArgsExtension.size() || !file_name.ends_with(kArgsExtension)) {
      continue;
    }
    names.push_back(file_name.substr(0, file_name.size() - kArgsExtension.size()));
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> parse_case_arguments(std::string_view text) {
  std::vector<std::string> args;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    args.emplace_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return args;
}

void register_data_cases(const GoldenFiles& files, std::string_view prefix,
                         std::function<platform::Command()> command, runner::TestKind kind,
                         std::source_location where) {
  const auto names = data_case_names(files);
  if (!names) {
    refuse_start("cannot read the cases in " + runner::utf8_lossy(platform::path_text(files.dir)) +
                 ": " + names.error().text());
  }
  // Two tests of one name would both run under either's name, in the
  // report and in ctest: a case file that takes a test's name is refused.
  std::set<std::string> taken;
  for (const runner::TestRecord& test : runner::registered_tests()) taken.insert(test.name);
  for (const std::string& name : names.value()) {
    if (taken.contains(std::string(prefix) + name)) {
      refuse_start("the case " + name + " in " +
                   runner::utf8_lossy(platform::path_text(files.dir)) +
                   " would be a second test named " + std::string(prefix) + name);
    }
  }
  for (const std::string& name : names.value()) {
    runner::register_test(runner::make_test(
        std::string(prefix) + name,
        [files, name, command, where] { run_data_case(files, name, command, where); }, kind,
        where));
  }
}

}  // namespace golden
