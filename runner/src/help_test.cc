/*
 * Checks the help at three levels: the whole text against an approved copy, chosen entries and the
 * joints between sections, and single entries built from made-up options. The made-up options
 * reach edges of the layout without depending on the real option table. The last test ties the
 * option parser to the same text, with the program path passed through unchanged.
 */
#include "help.h"

#include <gtest/gtest.h>

#include <string>

#include "golden_runner/runner/options.h"
#include "test_support/approved.h"

namespace runner {
namespace {

// The whole help against the approved copy.
TEST(HelpText, MatchesTheApprovedCopy) {
  test_support::expect_approved("help.txt", help_text("golden_vesk"));
}

TEST(HelpText, LaysOutTheDocumentedExamples) {
  const std::string text = help_text("target/golden_vesk");
  // Searching backwards from position 0 can match only at the very start, so this tests a prefix.
  EXPECT_EQ(text.rfind("Usage: target/golden_vesk [OPTIONS] [FILTERS...]\n\nOptions:\n", 0), 0u);
  // Each expected text starts with a line feed, which ties the match to the beginning of a line
  // and so checks the indentation too.
  for (const std::string expected : {
           "\n    -h, --help          Display this message\n",
           "\n        --test-threads n_threads\n"
           "                        Number of threads used for running tests in parallel\n",
           "\n        --color auto|always|never\n"
           "                        Configure coloring of output:\n"
           "                        auto = colorize if stdout is a tty and tests are run\n"
           "                        on serially (default);\n"
           "                        always = always colorize output;\n"
           "                        never = never colorize output;\n",
           "\n\n\nThe FILTER string is tested against",
       }) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected;
  }
  // The search is case-sensitive: neither "--no-capture" nor TEST_RUNNER_NOCAPTURE in the
  // explanation matches it.
  EXPECT_EQ(text.find("nocapture"), std::string::npos) << "the older name stays out of the help";
  EXPECT_EQ(text.back(), '\n');
}

TEST(HelpEntry, FillsRowsAndBreaksAfterLongNames) {
  // The description column, spelled out here because the constant is local to help.cc; a change
  // there must be made here as well.
  const std::string pad(24, ' ');
  struct Case {
    std::string short_name, long_name, value_hint, description;
    std::string expected;
  } cases[] = {
      // Names filling exactly 24 characters are not shorter than 24: new line.
      {"", "thirteen-long", "", "x", "        --thirteen-long \n" + pad + "x\n"},
      {"", "twelve-chars", "", "x", "        --twelve-chars  x\n"},
      {"Y", "", "V", "d", "    -Y V                d\n"},
      // A word longer than a row stands alone; blank lines give no row;
      // runs of white space collapse.
      {"", "a", "", "  one\n\n" + std::string(60, 'w') + " two   three \n",
       "        --a             one\n" + pad + std::string(60, 'w') + "\n" + pad + "two three\n"},
      // A row takes a word that brings it to exactly 54 characters.
      {"", "b", "", std::string(49, 'a') + " bbbb c",
       "        --b             " + std::string(49, 'a') + " bbbb\n" + pad + "c\n"},
  };
  for (const auto& c : cases) {
    // help_entry does not read the id, so one value serves every case.
    const OptionSpec definition{.id = OptionId::test,
                                .short_name = c.short_name,
                                .long_name = c.long_name,
                                .value_hint = c.value_hint,
                                .description = c.description};
    EXPECT_EQ(help_entry(definition), c.expected);
  }
}

TEST(HelpRequest, UsesTheProgramPathAsInvoked) {
  const auto parsed = parse_run_options({"./bin/suite", "--help"}, Settings());
  // Stops the test on another outcome, since std::get below would throw if the variant held a
  // different type.
  ASSERT_TRUE(std::holds_alternative<HelpRequested>(parsed));
  EXPECT_EQ(std::get<HelpRequested>(parsed).text, help_text("./bin/suite"));
}

}  // namespace
}  // namespace runner
