#include "golden_runner/golden/data_cases.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "golden_runner/golden/case.h"
#include "golden_runner/golden/produced_tree.h"
#include "golden_runner/golden/run.h"
#include "golden_runner/golden/run_checks.h"
#include "golden_runner/golden/start.h"
#include "golden_runner/golden/text_file.h"
#include "golden_runner/platform/file.h"
#include "golden_runner/platform/path_text.h"
#include "golden_runner/platform/temp_dir.h"
#include "golden_runner/runner/test.h"
#include "golden_runner/runner/text.h"

namespace golden {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kArgsExtension = ".args";
// The name a case's working directory has in its outputs and produced tree.
constexpr std::string_view kWorkingDirectoryName = "[CWD]";

// Lines without their line ends (a carriage return before a line feed is
// dropped); an empty text has none.
std::vector<std::string> text_lines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    lines.emplace_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

bool present(const fs::path& path) {
  std::error_code ignored;
  return fs::exists(path, ignored);
}

// The text of one of the case's own files, or a failure naming it.
std::string read_case_text(const GoldenFiles& files, const std::string& file_name,
                           std::source_location where) {
  const auto text = read_file_text(files.path(file_name));
  if (!text) {
    runner::fail(fmt::format("Failed to read {}: {}",
                             runner::utf8_lossy(platform::path_text(files.path(file_name))),
                             text.error().text()),
                 where);
  }
  return text.value();
}

// NAME.env: KEY=VALUE lines; blank lines and lines starting with '#' are
// left out.
void add_environment(const GoldenFiles& files, const std::string& name, platform::Command& command,
                     std::source_location where) {
  const std::string file_name = name + ".env";
  if (!present(files.path(file_name))) return;
  const auto lines = text_lines(read_case_text(files, file_name, where));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.empty() || line.starts_with('#')) continue;
    const std::size_t equals = line.find('=');
    if (equals == 0 || equals == std::string::npos) {
      runner::fail(
          fmt::format("{} line {}: `{}` is not KEY=VALUE", files.display(file_name), i + 1, line),
          where);
    }
    command.set_env(line.substr(0, equals), line.substr(equals + 1));
  }
}

// A fresh working directory, with NAME.in/ copied into it, when the case
// has NAME.in/ or NAME.out/.
std::optional<platform::TempDir> working_directory(const GoldenFiles& files,
                                                   const std::string& name,
                                                   std::source_location where) {
  const fs::path in = files.path(name + ".in");
  if (!present(in) && !present(files.path(name + ".out"))) return std::nullopt;
  auto created = platform::TempDir::create();
  if (!created) runner::fail_with_error(created.error().debug(), where);
  platform::TempDir dir = std::move(created).value();
  if (present(in)) {
    // Entry by entry: copying a directory onto one that exists fails with
    // some C++ libraries (MinGW's) instead of merging into it.
    std::error_code failed;
    for (fs::directory_iterator entry(in, failed), end; !failed && entry != end;
         entry.increment(failed)) {
      fs::copy(entry->path(), dir.path() / entry->path().filename(), fs::copy_options::recursive,
               failed);
    }
    if (failed) {
      runner::fail(fmt::format("Failed to copy {}/ into the working directory: {}",
                               files.display(name + ".in"), platform::error_from(failed).text()),
                   where);
    }
  }
  return dir;
}

// The working directory reads "[CWD]": as made, and as the tool may see it
// with its links resolved, each with the system's separators and with
// forward slashes.
void redact_working_directory(const fs::path& dir, Redactions& redactions) {
  std::error_code failed;
  const fs::path resolved = fs::canonical(dir, failed);
  for (const fs::path& form : {dir, failed ? dir : resolved}) {
    const std::string native = runner::utf8_lossy(platform::path_text(form));
    std::string slashed = native;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    redactions.add(std::string(kWorkingDirectoryName), native)
        .add(std::string(kWorkingDirectoryName), slashed);
  }
}

// NAME.stderr-contains: each line that is not blank is a text standard
// error must hold.
void check_stderr_lines(const GoldenFiles& files, const std::string& name,
                        const platform::RunOutput& output, std::source_location where) {
  const std::string file_name = name + ".stderr-contains";
  if (!present(files.path(file_name))) return;
  const auto lines = text_lines(read_case_text(files, file_name, where));
  const std::string stderr_text = decoded_stderr(output);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].empty() || stderr_text.find(lines[i]) != std::string::npos) continue;
    runner::fail(
        fmt::format("standard error lacks line {} of {}: '{}'\nstandard error of the run:\n{}",
                    i + 1, files.display(file_name), lines[i], stderr_text),
        where);
  }
}

// Runs one case; every failure names `where` and the case's file it is about.
void run_data_case(const GoldenFiles& files, const std::string& name,
                   const std::function<platform::Command()>& make_command,
                   const DataCaseSettings& settings, std::source_location where) {
  const std::string args_file = name + std::string(kArgsExtension);
  platform::Command command = make_command();
  if (!command.held_output_limit) command.hold_output_up_to(kCaseHeldOutput);
  for (std::string& arg : parse_case_arguments(read_case_text(files, args_file, where))) {
    command.arg(std::move(arg));
  }
  if (present(files.path(name + ".stdin"))) {
    command.stdin_bytes(read_golden_bytes(files, name + ".stdin", where));
  }
  add_environment(files, name, command, where);
  const std::optional<platform::TempDir> cwd = working_directory(files, name, where);
  CaseChecks checks;
  checks.comparison.wildcards = settings.wildcards;
  checks.comparison.redactions = settings.redactions;
  if (cwd) {
    command.current_dir(platform::path_text(cwd->path()));
    redact_working_directory(cwd->path(), checks.comparison.redactions);
  }
  const platform::RunOutput output =
      run_tool(command,
               RunSettings{fmt::format("case {}: failed to run {}", files.display(args_file),
                                       platform::command_line(command)),
                           std::nullopt,
                           {}},
               where);
  check_case(files, output, name, checks, where);
  check_stderr_lines(files, name, output, where);
  if (cwd && present(files.path(name + ".out"))) {
    check_produced_tree(files, name + ".out", cwd->path(), checks.comparison, where);
  }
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

std::vector<std::string> parse_case_arguments(std::string_view text) { return text_lines(text); }

void register_data_cases(const GoldenFiles& files, std::string_view prefix,
                         std::function<platform::Command()> command, DataCaseSettings settings,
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
    runner::TestRecord record = runner::make_test(
        std::string(prefix) + name,
        [files, name, command, settings, where] {
          run_data_case(files, name, command, settings, where);
        },
        settings.kind, where);
    // Listings and the result file name the case's own file.
    record.source_path = files.display(name + std::string(kArgsExtension));
    record.start_line = 1;
    record.start_col = 1;
    record.end_line = 1;
    record.end_col = 1;
    runner::register_test(std::move(record));
  }
}

void register_data_cases(const GoldenFiles& files, std::string_view prefix,
                         std::function<platform::Command()> command, runner::TestKind kind,
                         std::source_location where) {
  DataCaseSettings settings;
  settings.kind = kind;
  register_data_cases(files, prefix, std::move(command), std::move(settings), where);
}

}  // namespace golden
