/*
 * Compares a finished run with its golden files and with texts expected on standard error, failing
 * the test at the caller's location. In bless mode the exit code and standard output checks
 * rewrite a golden file that differs instead of comparing; the standard error checks have no
 * golden file and behave the same in both modes.
 */
#include "golden_checks.h"

#include <cstdint>
#include <variant>

#include <fmt/format.h>

#include "bless.h"
#include "difference.h"
#include "exit_code.h"
#include "failure_context.h"
#include "fixture.h"
#include "invocation.h"
#include "platform/exit_status.h"
#include "runner/test.h"
#include "runner/text.h"

namespace golden_vesk {
namespace {

// The verb changes only the wording, as in "unknown_cmd stderr should mention 'foobar', got: ...".
void check_stderr_has(std::string_view stderr_text, std::string_view needle,
                      std::string_view case_name, std::string_view verb,
                      std::source_location where) {
  if (contains(stderr_text, needle)) return;
  runner::fail(
      fmt::format("{} stderr should {} '{}', got: {}", case_name, verb, needle, stderr_text),
      where);
}

// Validity is tested first because parse_exit_code decodes UTF-8 sequences. Content that is
// invalid or does not parse counts as a different code, so bless mode replaces it.
bool golden_code_is(std::string_view content, std::int32_t code) {
  if (!runner::is_valid_utf8(content)) return false;
  const auto parsed = parse_exit_code(content);
  return std::holds_alternative<std::int32_t>(parsed) && std::get<std::int32_t>(parsed) == code;
}

// The golden file is rewritten only where the comparison would fail: a
// file that reads as the same code keeps its bytes, blanks and all.
void bless_exit_code(const platform::RunOutput& output, std::string_view case_name,
                     std::source_location where) {
  const std::string file_name = fmt::format("{}.exitcode", case_name);
  const auto golden = golden_file_if_readable(file_name);
  if (golden && golden_code_is(*golden, output.exit_code)) return;
  // The newline does no harm when the file is read back, as white space is trimmed: code 3 is
  // stored as "3\n" and parses as 3.
  bless_golden_file(file_name, fmt::format("{}\n", output.exit_code), where);
}

// Unlike the exit code, output is compared byte for byte, so a difference in a trailing newline
// alone rewrites the file. A golden file that gives no content is written as well.
void bless_stdout(const platform::RunOutput& output, std::string_view case_name,
                  std::source_location where) {
  const std::string file_name = fmt::format("{}.stdout", case_name);
  const auto golden = golden_file_if_readable(file_name);
  if (golden && *golden == output.stdout_bytes) return;
  bless_golden_file(file_name, output.stdout_bytes, where);
}

}  // namespace

void check_golden_exit_code(const platform::RunOutput& output, std::string_view case_name,
                            std::source_location where) {
  // Asked before the golden file is loaded for comparison, so in bless mode a missing or malformed
  // file does not stop the run from writing a new one.
  if (blessing()) return bless_exit_code(output, case_name, where);
  const std::int32_t expected = golden_exit_code(case_name);
  if (output.exit_code == expected) return;
  // The message is put together only after a mismatch: the two codes first, then a note on the
  // status if the platform has one, then the context of the run.
  std::string text = runner::equality_failure_text(
      runner::debug_value(output.exit_code), runner::debug_value(expected),
      fmt::format("exit code mismatch for {}", case_name));
  // A crash on Windows reads better as the status a Windows user looks up.
  if (const auto note = platform::exit_status_note(output.exit_code)) {
    text += '\n';
    text += *note;
  }
  text += '\n';
  text += run_output_context(output);
  runner::fail(std::move(text), where);
}

void check_golden_stdout(const platform::RunOutput& output, std::string_view case_name,
                         std::source_location where) {
  if (blessing()) return bless_stdout(output, case_name, where);
  const std::string expected = golden_stdout(case_name);
  if (output.stdout_bytes == expected) return;
  std::string text =
      runner::bytes_equality_failure_text(bytes_of(output.stdout_bytes), bytes_of(expected));
  text += '\n';
  // The difference is labelled with the golden file's place in the project, for example
  // tests/golden/vesk/list_empty.stdout.
  text += output_difference(expected, output.stdout_bytes,
                            fmt::format("{}/{}.stdout", kGoldenDirInProject, case_name));
  runner::fail(std::move(text), where);
}

// Bytes that are not valid UTF-8 become U+FFFD, so the text can always be searched and quoted in a
// message, but it may differ from what the tool wrote.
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

}  // namespace golden_vesk
