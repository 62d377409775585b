#include "golden_checks.h"

#include <cstdint>

#include <fmt/format.h>

#include "fixture.h"
#include "invocation.h"
#include "runner/test.h"
#include "runner/text.h"

namespace golden_vesk {
namespace {

void check_stderr_has(std::string_view stderr_text, std::string_view needle,
                      std::string_view case_name, std::string_view verb,
                      std::source_location where) {
  if (contains(stderr_text, needle)) return;
  runner::fail(
      fmt::format("{} stderr should {} '{}', got: {}", case_name, verb, needle, stderr_text),
      where);
}

}  // namespace

void check_golden_exit_code(const platform::RunOutput& output, std::string_view case_name,
                            std::source_location where) {
  const std::int32_t expected = golden_exit_code(case_name);
  runner::check_eq(output.exit_code, expected, fmt::format("exit code mismatch for {}", case_name),
                   where);
}

void check_golden_stdout(const platform::RunOutput& output, std::string_view case_name,
                         std::source_location where) {
  const std::string expected = golden_stdout(case_name);
  runner::check_eq_bytes(bytes_of(output.stdout_bytes), bytes_of(expected), std::nullopt, where);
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

}  // namespace golden_vesk
