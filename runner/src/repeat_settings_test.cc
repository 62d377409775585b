/*
 * Checks read_repeat_settings with hand-made environments: accepted values must reach RunOptions,
 * absent or empty ones must leave the defaults, and bad ones must give the exact error text. The
 * function returns an error or nullopt, so EXPECT_FALSE on its result means success.
 */
#include "repeat_settings.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace runner {
namespace {

// Builds Settings from the given pairs, so variables set in the real process environment cannot
// change the outcome.
Settings environment(const std::map<std::string, std::string>& values) {
  return Settings(Settings::Values(values.begin(), values.end()));
}

TEST(RepeatSettings, ReadsCtestsFormsOfRepeatAndTheFlakyAndEmptySwitches) {
  RunOptions options;
  EXPECT_FALSE(read_repeat_settings(environment({{"TEST_RUNNER_REPEAT", "until-pass:3"},
                                                 {"TEST_RUNNER_FLAKY", "fail"},
                                                 {"TEST_RUNNER_FAIL_IF_EMPTY", "1"}}),
                                    options));
  ASSERT_TRUE(options.repeat);
  EXPECT_EQ(options.repeat->mode, Repeat::Mode::until_pass);
  EXPECT_EQ(options.repeat->count, 3u);
  EXPECT_TRUE(options.flaky_fails);
  EXPECT_TRUE(options.fail_if_empty);

  RunOptions rounds;
  // A leading plus sign is accepted, so "+20" reads as 20. "0" is the one non-empty text that
  // leaves fail_if_empty off.
  EXPECT_FALSE(read_repeat_settings(environment({{"TEST_RUNNER_REPEAT", "until-fail:+20"},
                                                 {"TEST_RUNNER_FLAKY", "pass"},
                                                 {"TEST_RUNNER_FAIL_IF_EMPTY", "0"}}),
                                    rounds));
  EXPECT_EQ(rounds.repeat->mode, Repeat::Mode::until_fail);
  EXPECT_EQ(rounds.repeat->count, 20u);
  EXPECT_FALSE(rounds.flaky_fails);
  EXPECT_FALSE(rounds.fail_if_empty);

  // Unset or empty: a run as specified.
  for (const auto& env : {environment({}), environment({{"TEST_RUNNER_REPEAT", ""},
                                                        {"TEST_RUNNER_FLAKY", ""},
                                                        {"TEST_RUNNER_FAIL_IF_EMPTY", ""}})}) {
    RunOptions plain;
    EXPECT_FALSE(read_repeat_settings(env, plain));
    EXPECT_FALSE(plain.repeat);
    EXPECT_FALSE(plain.flaky_fails);
    EXPECT_FALSE(plain.fail_if_empty);
  }
}

TEST(RepeatSettings, ABadValueIsAnErrorNamingTheSetting) {
  // The values fail at different points: "until-fail:0" is a number but zero, "until-pass:" and
  // "until-pass:x" hold no number, and "-1" is not unsigned. "until-fail" lacks the colon of the
  // prefix, and the leading space in the last one keeps the prefix from matching, as nothing is
  // trimmed.
  for (const char* value : {"until-fail:0", "until-pass:", "until-pass:x", "until-fail:-1",
                            "after-timeout:3", "until-fail", "3", " until-pass:2"}) {
    RunOptions options;
    const auto error = read_repeat_settings(environment({{"TEST_RUNNER_REPEAT", value}}), options);
    ASSERT_TRUE(error) << value;
    EXPECT_EQ(error->message,
              std::string("TEST_RUNNER_REPEAT is `") + value +
                  "`, should be until-fail:N or until-pass:N with N a positive integer");
  }
  RunOptions options;
  const auto error = read_repeat_settings(environment({{"TEST_RUNNER_FLAKY", "yes"}}), options);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->message, "TEST_RUNNER_FLAKY is `yes`, should be fail or pass");
}

}  // namespace
}  // namespace runner
