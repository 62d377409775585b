/*
 * Checks the text written around a failure's message and the mapping from the setting to a
 * backtrace style, without raising a failure or using the process-wide hook. Tests that render
 * build their own FailureText, because the object remembers whether its note has been shown.
 */
#include "failure_hook.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace runner {
namespace {

const SourcePosition kWhere{"tests/suite/cases.cc", 95, 5};

// The hook's whole text, as it reaches the capture: before, the message, after.
std::string render(FailureText& hook, std::string_view thread_name, std::uint64_t thread_id,
                   std::string_view message, std::string_view backtrace) {
  const FailureText::Parts parts = hook.render_parts(thread_name, thread_id, kWhere, backtrace);
  return parts.before + std::string(message) + parts.after;
}

TEST(FailureText, WritesTheHeaderAndTheBacktraceNoteOnTheFirstFailureOnly) {
  FailureText hook(BacktraceStyle::off);
  // The backtrace argument must not appear in the result, since the style is off.
  EXPECT_EQ(render(hook, "golden_setup_with_a_long_name", 4242, "it broke", "unused"),
            "\nthread 'golden_setup_with_a_long_name' (4242) panicked at "
            "tests/suite/cases.cc:95:5:\nit broke\n"
            "note: run with `TEST_RUNNER_BACKTRACE=1` environment variable to display a "
            "backtrace\n");
  // The same object again: its flag is now set, so the text ends with the line break after the
  // message.
  EXPECT_EQ(render(hook, "main", 1, "again\nover two lines", "unused"),
            "\nthread 'main' (1) panicked at tests/suite/cases.cc:95:5:\nagain\nover two lines\n");
}

TEST(FailureText, WithBacktracesOnShowsThemInsteadOfTheNote) {
  for (const auto style : {BacktraceStyle::brief, BacktraceStyle::full}) {
    // A new object has not shown its note yet, so the note's absence here is due to the style
    // alone.
    FailureText hook(style);
    EXPECT_EQ(render(hook, "<unnamed>", 7, "m", "stack backtrace:\n   0: f\n"),
              "\nthread '<unnamed>' (7) panicked at tests/suite/cases.cc:95:5:\nm\n"
              "stack backtrace:\n   0: f\n");
  }
}

TEST(BacktraceStyle, FollowsTheSetting) {
  // "FULL" gives brief because the comparison is exact, including case.
  const std::pair<std::optional<std::string>, BacktraceStyle> cases[] = {
      {std::nullopt, BacktraceStyle::off}, {"0", BacktraceStyle::off},
      {"full", BacktraceStyle::full},      {"1", BacktraceStyle::brief},
      {"", BacktraceStyle::brief},         {"FULL", BacktraceStyle::brief},
  };
  for (const auto& [setting, expected] : cases) {
    EXPECT_EQ(backtrace_style(setting), expected) << setting.value_or("(absent)");
  }
}

}  // namespace
}  // namespace runner
