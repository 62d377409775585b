#pragma once

// The process-wide failure hook: whenever a failure is raised, it writes
//
//   \nthread 'NAME' (TID) panicked at FILE:LINE:COLUMN:\nMESSAGE\n
//
// and then either a note on how to see a backtrace (first failure of the
// process only) or the backtrace, into the failing thread's capture buffer
// when it captures, else to standard error.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

#include "golden_runner/runner/large_text.h"

namespace runner {

struct SourcePosition {
  std::string_view file;
  std::uint32_t line = 0;
  std::uint32_t column = 0;
};

SourcePosition position_of(const std::source_location& where);

enum class BacktraceStyle { off, brief, full };

// From the backtrace setting's value: absent or "0" is off, "full" is full,
// anything else brief.
BacktraceStyle backtrace_style(const std::optional<std::string>& setting);

// Renders the hook's text. Keeps the "first failure" flag, so one instance
// serves a whole process.
class FailureText {
 public:
  explicit FailureText(BacktraceStyle style) : style_(style) {}

  // The text before and after the message: the header line, and the line
  // break with the note or the backtrace. `backtrace` is the rendered
  // stack; used only when the style is not off.
  struct Parts {
    std::string before;
    std::string after;
  };
  Parts render_parts(std::string_view thread_name, std::uint64_t thread_id,
                     const SourcePosition& where, std::string_view backtrace);

  BacktraceStyle style() const { return style_; }

 private:
  BacktraceStyle style_;
  std::atomic<bool> noted_{false};
};

// Runs the process-wide hook for a failure raised on the calling thread.
void run_failure_hook(std::string_view message, const SourcePosition& where);
// The same for a message that the capture may hold on to instead of
// copying it.
void run_failure_hook(const std::shared_ptr<const LargeText>& message, const SourcePosition& where);

}  // namespace runner
