#include "failure_hook.h"

#include <fmt/format.h>

#include "capture.h"
#include "golden_runner/platform/backtrace.h"
#include "golden_runner/platform/file.h"
#include "golden_runner/platform/thread.h"
#include "golden_runner/runner/settings.h"

namespace runner {
namespace {

// Frames of the hook itself: run_failure_hook, hook_parts and
// render_backtrace.
constexpr std::size_t kHookFrames = 3;

// Where the test's own frames end: below it lies the runner's machinery.
constexpr std::string_view kTestBoundary = "runner::execute_test(";

std::string module_offset(const platform::StackFrame& frame) {
  if (frame.module.empty()) return fmt::format("0x{:x}", frame.address);
  return fmt::format("{}+0x{:x}", frame.module, frame.address - frame.module_base);
}

// Brief: the named frames down to the test's entry. Full: every frame, with
// where it lies in its module.
[[gnu::noinline]] std::string render_backtrace(BacktraceStyle style) {
  if (style == BacktraceStyle::off) return {};
  std::string text = "stack backtrace:\n";
  const auto frames = platform::current_backtrace(kHookFrames);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const platform::StackFrame& frame = frames[i];
    if (style == BacktraceStyle::full) {
      text +=
          fmt::format("{:>4}: {}\n      at {}\n", i,
                      frame.function.empty() ? "<unknown>" : frame.function, module_offset(frame));
      continue;
    }
    if (frame.function.starts_with(kTestBoundary)) break;
    if (!frame.function.empty()) text += fmt::format("{:>4}: {}\n", i, frame.function);
  }
  if (style == BacktraceStyle::brief) {
    text +=
        fmt::format("note: Some details are omitted, run with `{}=full` for a verbose backtrace.\n",
                    settings::kBacktrace);
  }
  return text;
}

FailureText& process_hook() {
  // The setting is read once per process.
  static FailureText hook(
      [] { return backtrace_style(process_settings().value(settings::kBacktrace)); }());
  return hook;
}

}  // namespace

SourcePosition position_of(const std::source_location& where) {
  return {where.file_name(), where.line(), where.column()};
}

BacktraceStyle backtrace_style(const std::optional<std::string>& setting) {
  if (!setting || *setting == "0") return BacktraceStyle::off;
  if (*setting == "full") return BacktraceStyle::full;
  return BacktraceStyle::brief;
}

FailureText::Parts FailureText::render_parts(std::string_view thread_name, std::uint64_t thread_id,
                                             const SourcePosition& where,
                                             std::string_view backtrace) {
  Parts parts{fmt::format("\nthread '{}' ({}) panicked at {}:{}:{}:\n", thread_name, thread_id,
                          where.file, where.line, where.column),
              "\n"};
  if (style_ != BacktraceStyle::off) {
    parts.after += backtrace;
  } else if (!noted_.exchange(true)) {
    parts.after +=
        fmt::format("note: run with `{}=1` environment variable to display a backtrace\n",
                    settings::kBacktrace);
  }
  return parts;
}

namespace {

// The hook's text around a message, for a failure on the calling thread.
// Not inlined: the backtrace skips a fixed number of the hook's frames.
[[gnu::noinline]] FailureText::Parts hook_parts(const SourcePosition& where) {
  FailureText& hook = process_hook();
  return hook.render_parts(platform::current_thread_name().value_or("<unnamed>"),
                           platform::current_thread_id(), where, render_backtrace(hook.style()));
}

}  // namespace

// One piece, so that it never interleaves with other writers; into a
// capture buffer without copying a message that may be large.
[[gnu::noinline]] void run_failure_hook(std::string_view message, const SourcePosition& where) {
  const FailureText::Parts parts = hook_parts(where);
  if (const auto sink = capture::current_sink()) {
    sink->append({parts.before, message, parts.after});
  } else {
    platform::write_to_stderr(fmt::format("{}{}{}", parts.before, message, parts.after));
  }
}

[[gnu::noinline]] void run_failure_hook(const std::shared_ptr<const LargeText>& message,
                                        const SourcePosition& where) {
  const FailureText::Parts parts = hook_parts(where);
  if (const auto sink = capture::current_sink()) {
    sink->append_shared(parts.before, message, parts.after);
  } else if (message->is_held()) {
    platform::write_to_stderr(fmt::format("{}{}{}", parts.before, message->str(), parts.after));
  } else {
    // Too large to make whole: in pieces, the header and the note in writes
    // of their own.
    platform::write_to_stderr(parts.before);
    message->write([](std::string_view piece) { platform::write_to_stderr(piece); });
    platform::write_to_stderr(parts.after);
  }
}

}  // namespace runner
