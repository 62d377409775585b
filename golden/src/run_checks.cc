#include "golden_runner/golden/run_checks.h"

#include <cstdint>
#include <span>
#include <variant>

#include <fmt/format.h>

#include "golden_runner/golden/bless.h"
#include "golden_runner/golden/exit_code.h"
#include "golden_runner/golden/failure_context.h"
#include "golden_runner/golden/matching.h"
#include "golden_runner/platform/exit_status.h"
#include "golden_runner/runner/difference.h"
#include "golden_runner/runner/test.h"
#include "golden_runner/runner/text.h"
#include "golden_runner/runner/visible_text.h"
#include "mismatch_text.h"
#include "runs_without_exit_code.h"

namespace golden {
namespace {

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

// A stream kept in a scratch file that cannot be read back fails its test:
// a part of it would pass for all of it.
[[noreturn]] void fail_reading_back(std::string_view stream_name, const platform::Error& error,
                                    std::source_location where) {
  runner::fail(fmt::format("{} of the run could not be read back from its scratch file (in the "
                           "temporary directory): {}",
                           stream_name, error.text()),
               where);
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

// A stream kept in a scratch file, held after all: redactions and wildcards
// work on the whole text. Fails the test when it cannot be read back.
std::string whole_stream(const platform::StreamBytes& stream, std::string_view stream_name,
                         std::source_location where) {
  auto whole = stream.whole();
  if (!whole) fail_reading_back(stream_name, whole.error(), where);
  return std::move(whole).value();
}

// One held output stream against its golden file, as `comparison` says.
void check_held_stream(const GoldenFiles& files, const platform::RunOutput& output,
                       std::string_view raw, const std::string& file_name,
                       std::string_view stream_name, const Comparison& comparison,
                       std::source_location where) {
  const std::string redacted =
      comparison.redactions.empty() ? std::string() : comparison.redactions.apply(raw);
  const std::string_view produced = comparison.redactions.empty() ? raw : redacted;
  if (blessing(files)) {
    refuse_blessing_a_crash(files, output, file_name, where);
    const auto golden = golden_bytes_if_readable(files, file_name);
    const std::string content = golden && comparison.wildcards
                                    ? bless_keeping_wildcards(*golden, produced)
                                    : std::string(produced);
    if (!golden || *golden != content) bless_golden_file(files, file_name, content, where);
    return;
  }
  const std::string expected = read_golden_bytes(files, file_name, where);
  if (comparison.wildcards ? matches_with_wildcards(expected, produced) : produced == expected) {
    return;
  }
  // With wildcards, the golden lines that match are put back into what is
  // shown, so that the difference holds only the lines that differ.
  // Without them, what is shown is what was produced, not a copy of it.
  const std::string with_wildcards =
      comparison.wildcards ? bless_keeping_wildcards(expected, produced) : std::string();
  const std::string_view shown = comparison.wildcards ? std::string_view(with_wildcards) : produced;
  runner::fail_with_large_message(
      stream_summary(files, stream_name, file_name),
      stream_mismatch_text(files, stream_name, file_name, expected, produced, shown), where);
}

// Whether a kept stream holds exactly `golden`; fails the test when it
// cannot be read back.
bool kept_stream_is(const platform::StreamBytes& stream, std::string_view golden,
                    std::string_view stream_name, std::source_location where) {
  auto same = stream.equals(golden);
  if (!same) fail_reading_back(stream_name, same.error(), where);
  return same.value();
}

// A stream kept in a scratch file, compared and blessed piece by piece and
// never held: its failure text lists it from that file as each report
// writes it.
void check_kept_stream(const GoldenFiles& files, const platform::RunOutput& output,
                       const platform::StreamBytes& produced, const std::string& file_name,
                       std::string_view stream_name, std::source_location where) {
  if (blessing(files)) {
    refuse_blessing_a_crash(files, output, file_name, where);
    const auto golden = golden_bytes_if_readable(files, file_name);
    if (golden && kept_stream_is(produced, *golden, stream_name, where)) return;
    bless_golden_file(files, file_name, produced, where);
    return;
  }
  const std::string expected = read_golden_bytes(files, file_name, where);
  if (kept_stream_is(produced, expected, stream_name, where)) return;
  auto text = kept_stream_mismatch_text(files, stream_name, file_name, expected, produced);
  if (!text) fail_reading_back(stream_name, text.error(), where);
  runner::fail_with_large_message(stream_summary(files, stream_name, file_name),
                                  std::move(text).value(), where);
}

// One output stream against its golden file, as `comparison` says.
void check_stream(const GoldenFiles& files, const platform::RunOutput& output,
                  const platform::StreamBytes& raw, std::string_view case_name,
                  std::string_view extension, std::string_view stream_name,
                  const Comparison& comparison, std::source_location where) {
  const std::string file_name = fmt::format("{}.{}", case_name, extension);
  if (const auto held = raw.held()) {
    return check_held_stream(files, output, *held, file_name, stream_name, comparison, where);
  }
  // Short enough for a line difference, or compared as a whole text: held.
  if (raw.size() <= runner::kDifferenceSizeLimit || comparison.wildcards ||
      !comparison.redactions.empty()) {
    const std::string whole = whole_stream(raw, stream_name, where);
    return check_held_stream(files, output, whole, file_name, stream_name, comparison, where);
  }
  check_kept_stream(files, output, raw, file_name, stream_name, where);
}

}  // namespace

void check_exit_code(const GoldenFiles& files, const platform::RunOutput& output,
                     std::string_view case_name, std::source_location where) {
  if (blessing(files)) return bless_exit_code(files, output, case_name, where);
  const std::int32_t expected = read_exit_code(files, case_name, where);
  if (output.exit_code == expected) return;
  // Both first lines name the check, as the result file's message.
  std::string text = files.failure_form == FailureForm::byte_lists
                         ? runner::equality_failure_text(
                               runner::debug_value(output.exit_code), runner::debug_value(expected),
                               fmt::format("exit code mismatch for {}", case_name))
                         : fmt::format("exit code differs from {}\nproduced: {}\n  golden: {}",
                                       files.display(fmt::format("{}.exitcode", case_name)),
                                       output.exit_code, expected);
  text += '\n';
  text += status_and_output(output);
  runner::fail(std::move(text), where);
}

void check_stdout(const GoldenFiles& files, const platform::RunOutput& output,
                  std::string_view case_name, std::source_location where) {
  check_stream(files, output, output.stdout_stream(), case_name, "stdout", "standard output", {},
               where);
}

void check_stderr(const GoldenFiles& files, const platform::RunOutput& output,
                  std::string_view case_name, std::source_location where) {
  check_stream(files, output, output.stderr_stream(), case_name, "stderr", "standard error", {},
               where);
}

void check_stdout(const GoldenFiles& files, const platform::RunOutput& output,
                  std::string_view case_name, const Comparison& comparison,
                  std::source_location where) {
  check_stream(files, output, output.stdout_stream(), case_name, "stdout", "standard output",
               comparison, where);
}

void check_stderr(const GoldenFiles& files, const platform::RunOutput& output,
                  std::string_view case_name, const Comparison& comparison,
                  std::source_location where) {
  check_stream(files, output, output.stderr_stream(), case_name, "stderr", "standard error",
               comparison, where);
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

std::string decoded_stderr(const platform::RunOutput& output, std::source_location where) {
  if (!output.stderr_file) return runner::utf8_lossy(output.stderr_bytes);
  return runner::utf8_lossy(whole_stream(output.stderr_stream(), "standard error", where));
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
