#pragma once

// The per-run log file: one line per result (or per listed test).

#include <optional>
#include <string>
#include <string_view>

#include "golden_runner/platform/file.h"
#include "golden_runner/platform/result.h"
#include "golden_runner/runner/reporter.h"

namespace runner {

class LogFile {
 public:
  // Creates the file at the UTF-8 `path`, emptying an existing one (where a
  // link leads, the link kept); writes through a device or a FIFO; refuses
  // a directory, a block device or a socket.
  static platform::Result<LogFile> create(const std::string& path);

  // "ok NAME", "failed NAME", "failed: MSG NAME", "ignored NAME",
  // "ignored: MSG NAME", "failed (time limit exceeded) NAME" or the bench
  // figures, then " <0.125s>" when there is a duration, then a line break.
  platform::Result<void> write_result(const TestRecord& record, const TestOutcome& outcome,
                                      std::optional<Duration> duration);
  // "TYPE NAME\n" for a listed test.
  platform::Result<void> write_listed(std::string_view type_word, const TestRecord& record);

 private:
  explicit LogFile(platform::CFile file) : file_(std::move(file)) {}
  platform::Result<void> write(std::string_view text);

  platform::CFile file_;
};

}  // namespace runner
