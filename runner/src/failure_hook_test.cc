#include "failure_hook.h"

#include <gtest/gtest.h>

namespace runner {
namespace {

const SourcePosition kWhere{"tests/suite/cases.cc", 95, 5};

TEST(FailureText, WritesTheHeaderAndTheBacktraceNoteOnTheFirstFailureOnly) {
  FailureText hook(BacktraceStyle::off);
  EXPECT_EQ(hook.render("golden_setup_with_a_long_name", 4242, "it broke", kWhere, "unused"),
            "\nthread 'golden_setup_with_a_long_name' (4242) panicked at "
            "tests/suite/cases.cc:95:5:\nit broke\n"
            "note: run with `TEST_RUNNER_BACKTRACE=1` environment variable to display a "
            "backtrace\n");
  EXPECT_EQ(hook.render("main", 1, "again\nover two lines", kWhere, "unused"),
            "\nthread 'main' (1) panicked at tests/suite/cases.cc:95:5:\nagain\nover two lines\n");
}

TEST(FailureText, WithBacktracesOnShowsThemInsteadOfTheNote) {
  for (const auto style : {BacktraceStyle::brief, BacktraceStyle::full}) {
    FailureText hook(style);
    EXPECT_EQ(hook.render("<unnamed>", 7, "m", kWhere, "stack backtrace:\n   0: f\n"),
              "\nthread '<unnamed>' (7) panicked at tests/suite/cases.cc:95:5:\nm\n"
              "stack backtrace:\n   0: f\n");
  }
}

TEST(BacktraceStyle, FollowsTheSetting) {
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
