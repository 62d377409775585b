/*
 * Finds and reads golden files, and turns a failed read or a malformed exit code into a test
 * failure reported at the caller's source location. The required reads share one failure text,
 * while the optional read returns nothing and leaves the decision to the caller. Paths for opening
 * come from dir; the names shown in hints come from display_dir.
 */
#include "golden_runner/golden/files.h"

#include <utility>
#include <variant>

#include "golden_runner/golden/exit_code.h"
#include "golden_runner/golden/failure_context.h"
#include "golden_runner/golden/text_file.h"
#include "golden_runner/platform/file.h"
#include "golden_runner/platform/path_text.h"
#include "golden_runner/runner/test.h"
#include "golden_runner/runner/text.h"

namespace golden {

namespace fs = std::filesystem;

// The operator / of std::filesystem drops dir when file_name is an absolute path, so names have to
// be relative to stay below it.
fs::path GoldenFiles::path(std::string_view file_name) const { return dir / file_name; }

std::string GoldenFiles::display(std::string_view file_name) const {
  if (display_dir.empty()) return std::string(file_name);
  return display_dir + "/" + std::string(file_name);
}

namespace {

std::string read_failure(const GoldenFiles& files, std::string_view file_name,
                         const platform::Error& error) {
  std::string text = "Failed to read " +
                     runner::utf8_lossy(platform::path_text(files.path(file_name))) + ": " +
                     error.text();
  // Only a missing file gets the hint, and only in the readable form; other read errors, and the
  // other form, end with the error's own text.
  if (files.failure_form == FailureForm::readable &&
      error.kind() == platform::ErrorKind::NotFound) {
    text += "\nthe golden file " + files.display(file_name) + " does not exist yet: run with " +
            files.bless_setting + "=1 to write it from what the run produced";
  }
  return text;
}

}  // namespace

std::int32_t read_exit_code(const GoldenFiles& files, std::string_view case_name,
                            std::source_location where) {
  const std::string file_name = std::string(case_name) + ".exitcode";
  const fs::path path = files.path(file_name);
  const auto text = read_file_text(path);
  // The code below relies on fail not returning, since it goes on to use text.value().
  if (!text) runner::fail(read_failure(files, file_name, text.error()), where);
  const auto parsed = parse_exit_code(text.value());
  if (const auto* error = std::get_if<ParseIntErrorKind>(&parsed)) {
    // The content follows the parse error because the kind alone does not show what was read:
    // "1.0" and a leading byte-order mark both give InvalidDigit.
    runner::fail(runner::error_result_failure_text(parse_int_error_debug(*error)) + "\n" +
                     golden_file_context(path, text.value()),
                 where);
  }
  return std::get<std::int32_t>(parsed);
}

std::string read_golden_bytes(const GoldenFiles& files, std::string_view file_name,
                              std::source_location where) {
  auto bytes = platform::read_file(files.path(file_name));
  if (!bytes) runner::fail(read_failure(files, file_name, bytes.error()), where);
  return std::move(bytes).value();
}

std::optional<std::string> golden_bytes_if_readable(const GoldenFiles& files,
                                                    std::string_view file_name) {
  auto bytes = platform::read_file(files.path(file_name));
  // Every read error gives nullopt, not just a missing file, so a caller cannot tell the two
  // apart; an empty file still gives an empty string.
  if (!bytes) return std::nullopt;
  return std::move(bytes).value();
}

}  // namespace golden
