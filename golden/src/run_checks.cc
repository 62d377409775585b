#include "golden_runner/golden/run_checks.h"

#include <cstdint>
#include <span>
#include <variant>

#include <fmt/format.h>

#include "golden_runner/golden/bless.h"
#include "golden_runner/golden/exit_code.h"
#include "golden_runner/golden/failure_context.h"
#include "golden_runner/platform/exit_status.h"
#include "golden_runner/runner/difference.h"
#include "golden_runner/runner/test.h"
#include "golden_runner/runner/text.h"
#include "golden_runner/runner/visible_text.h"
#include "runs_without_exit_code.h"

namespace golden {
namespace {

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

void check_stderr_has(std::string_view stderr_text, std::string_view needle,
                      std::string_view case_name, std::string_view verb,
                      std::source_location where) {
  if (stderr_text.find(needle) != std::string_view::npos) return;
  // A byte that would hide (a NUL of UTF-16 text, a lone carriage return)
  // reads as its escape; text of visible characters and line ends stays.
  runner::fail(fmt::format("{} stderr should {} '{}', got: {}", case_name, verb, needle,
                           runner::visible_text(stderr_text)),
               where);
}

bool golden_code_is(std::string_view content, std::int32_t code) {
  if (!runner::is_valid_utf8(content)) return false;
  const auto parsed = parse_exit_code(content);
  return std::holds_alternative<std::int32_t>(parsed) && std::get<std::int32_t>(parsed) == code;
}

// What a failure shows of a run below its first line: a Windows status as a
// Windows user looks it up (a crash reads better so), then the run's output.
std::string status_and_output(const platform::RunOutput& output) {
  std::string text;
  if (const auto note = platform::exit_status_note(output.exit_code)) text = *note + '\n';
  return text + run_output_context(output);
}

// A run that ended without an exit code (killed by a signal, crashed) says
// nothing the tool meant: its output is never blessed.
// Nor is a case in which an earlier run (a setup) ended so.
void refuse_blessing_a_crash(const GoldenFiles& files, const platform::RunOutput& output,
                             std::string_view file_name, std::source_location where) {
  if (platform::ended_without_exit_code(output.exit_code)) {
    runner::fail(fmt::format("Not blessing {}: the tool ended without an exit code (killed by a "
                             "signal or crashed); the golden file is kept\n{}",
                             files.display(file_name), status_and_output(output)),
                 where);
  }
  if (const auto earlier = runs_without_exit_code::first()) {
    runner::fail(fmt::format("Not blessing {}: an earlier run of this case ended without an exit "
                             "code (killed by a signal or crashed): {}; the golden file is kept",
                             files.display(file_name), *earlier),
                 where);
  }
}

// The golden file is rewritten only where the comparison would fail: a
// file that reads as the same code keeps its bytes, blanks and all.
void bless_exit_code(const GoldenFiles& files, const platform::RunOutput& output,
                     std::string_view case_name, std::source_location where) {
  const std::string file_name = fmt::format("{}.exitcode", case_name);
  refuse_blessing_a_crash(files, output, file_name, where);
  const auto golden = golden_bytes_if_readable(files, file_name);
  if (golden && golden_code_is(*golden, output.exit_code)) return;
  bless_golden_file(files, file_name, fmt::format("{}\n", output.exit_code), where);
}

// One output stream against its golden file, byte for byte.
void check_stream(const GoldenFiles& files, const platform::RunOutput& output,
                  std::string_view produced, std::string_view case_name, std::string_view extension,
                  std::string_view stream_name, std::source_location where) {
  const std::string file_name = fmt::format("{}.{}", case_name, extension);
  if (blessing(files)) {
    refuse_blessing_a_crash(files, output, file_name, where);
    const auto golden = golden_bytes_if_readable(files, file_name);
    if (!golden || *golden != produced) bless_golden_file(files, file_name, produced, where);
    return;
  }
  const std::string expected = read_golden_bytes(files, file_name, where);
  if (produced == expected) return;
  std::string text = runner::bytes_equality_failure_text(bytes_of(produced), bytes_of(expected));
  text += '\n';
  const std::string label = files.display(file_name);
  const std::string produced_label = fmt::format("{} of the run", stream_name);
  text += runner::line_difference(
      expected, produced,
      {label, produced_label, "golden file", "produced output", "golden", "produced"});
  runner::fail(std::move(text), where);
}

}  // namespace

void check_exit_code(const GoldenFiles& files, const platform::RunOutput& output,
                     std::string_view case_name, std::source_location where) {
  if (blessing(files)) return bless_exit_code(files, output, case_name, where);
  const std::int32_t expected = read_exit_code(files, case_name, where);
  if (output.exit_code == expected) return;
  std::string text = runner::equality_failure_text(
      runner::debug_value(output.exit_code), runner::debug_value(expected),
      fmt::format("exit code mismatch for {}", case_name));
  text += '\n';
  text += status_and_output(output);
  runner::fail(std::move(text), where);
}

void check_stdout(const GoldenFiles& files, const platform::RunOutput& output,
                  std::string_view case_name, std::source_location where) {
  check_stream(files, output, output.stdout_bytes, case_name, "stdout", "standard output", where);
}

void check_stderr(const GoldenFiles& files, const platform::RunOutput& output,
                  std::string_view case_name, std::source_location where) {
  check_stream(files, output, output.stderr_bytes, case_name, "stderr", "standard error", where);
}

std::string decoded_stderr(const platform::RunOutput& output) {
  return runner::utf8_lossy(output.stderr_bytes);
}

void check_stderr_contains(std::string_view stderr_text, std::string_view marker,
                           std::string_view case_name, std::source_location where) {
  check_stderr_has(stderr_text, marker, case_name, "contain", where);
}

void check_stderr_mentions(std::string_view stderr_text, std::string_view word,
                           std::string_view case_name, std::source_location where) {
  check_stderr_has(stderr_text, word, case_name, "mention", where);
}

}  // namespace golden
