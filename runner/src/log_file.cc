/*
 * Writes a plain log with one line for each result or listed test. create() checks what the path
 * leads to before opening it, because opening in "wb" mode already empties a file, and then moves
 * the open stream into the LogFile. Both kinds of line go through write(), which hands a failure
 * back to the caller.
 */
#include "log_file.h"

#include <cerrno>

#include <fmt/format.h>

#include "golden_runner/platform/file.h"
#include "golden_runner/platform/path_text.h"
#include "golden_runner/platform/write_target.h"
#include "reporters/durations.h"
#include "reporters/summary.h"

namespace runner {
namespace {

std::string outcome_text(const TestRecord& record, const TestOutcome& outcome) {
  switch (outcome.kind) {
    case TestOutcome::Kind::ok:
      return "ok";
    case TestOutcome::Kind::failed:
      return "failed";
    case TestOutcome::Kind::failed_with_message:
      return fmt::format("failed: {}", outcome.message);
    case TestOutcome::Kind::ignored:
      return record.ignore_message ? fmt::format("ignored: {}", *record.ignore_message)
                                   : std::string("ignored");
    case TestOutcome::Kind::time_limit_failed:
      return "failed (time limit exceeded)";
    case TestOutcome::Kind::bench:
      return format_bench_figures(outcome.bench);
  }
  // Reached only if `kind` holds none of the values above, and then counts as a failure.
  return "failed";
}

}  // namespace

platform::Result<LogFile> LogFile::create(const std::string& text) {
  const std::filesystem::path path = platform::path_from_text(text);
  // A regular file is emptied, a device or a FIFO written through; opening
  // a block device for writing would overwrite a disk.
  auto target = platform::resolve_write_target(path);
  if (!target) return target.error();
  if (target.value().kind == platform::TargetKind::forbidden) {
    return platform::not_a_regular_file(target.value());
  }
  auto file = platform::open_c_file(path, "wb");
  if (!file) return file.error();
  return LogFile(std::move(file).value());
}

platform::Result<void> LogFile::write_result(const TestRecord& record, const TestOutcome& outcome,
                                             std::optional<Duration> duration) {
  // A passing test named "adds" gives "ok adds", followed by its time in angle brackets if a
  // duration was passed.
  std::string line = fmt::format("{} {}", outcome_text(record, outcome), record.name);
  if (duration) line += fmt::format(" <{}>", format_test_duration(*duration));
  line += '\n';
  return write(line);
}

platform::Result<void> LogFile::write_listed(std::string_view type_word, const TestRecord& record) {
  return write(fmt::format("{} {}\n", type_word, record.name));
}

platform::Result<void> LogFile::write(std::string_view text) {
  // Each line reaches the file at once, so a run that dies keeps its log.
  errno = 0;
  // fwrite may do no more than fill the stream's buffer, so a full disk may show only at the
  // flush. After a short write the flush is skipped.
  if (std::fwrite(text.data(), 1, text.size(), file_.get()) != text.size() ||
      std::fflush(file_.get()) != 0) {
    return platform::c_stream_error();
  }
  return {};
}

}  // namespace runner
