/*
 * Checks which records select_tests and keep_shard keep, and in which order, by comparing their
 * names with expected lists. Each call gets a new set of five records from registry(), one of them
 * ignored and one expecting to fail, so no case sees what an earlier one changed. The rules for
 * filters and skips run as a table of options, while the ignore flag and the shards have tests of
 * their own.
 */
#include "selection.h"

#include <gtest/gtest.h>

namespace runner {
namespace {

std::vector<TestRecord> registry() {
  std::vector<TestRecord> tests;
  for (const char* name : {"golden_deliver", "golden_deliver_no_target", "golden_list_empty",
                           "golden_stop_all", "golden_stop_nonexistent"}) {
    TestRecord record;
    record.name = name;
    tests.push_back(record);
  }
  // These positions follow the order of the names above, so inserting or moving a name means
  // adjusting both indices.
  tests[2].ignore = true;                                     // golden_list_empty
  tests[3].expects_failure.mode = ExpectsFailure::Mode::yes;  // golden_stop_all
  return tests;
}

std::vector<std::string> names(const std::vector<TestRecord>& tests) {
  std::vector<std::string> result;
  for (const auto& test : tests) result.push_back(test.name);
  return result;
}

struct SelectionCase {
  const char* what;
  RunOptions options;
  std::vector<std::string> expected;
};

// Applies the change to default options and returns them, so that a table row can state just the
// fields in which it differs.
RunOptions with(auto&& change) {
  RunOptions options;
  change(options);
  return options;
}

TEST(SelectTests, KeepsRegistryOrderAndAppliesEveryRule) {
  const SelectionCase cases[] = {
      {"no filter keeps all",
       {},
       {"golden_deliver", "golden_deliver_no_target", "golden_list_empty", "golden_stop_all",
        "golden_stop_nonexistent"}},
      {"substring filter",
       with([](RunOptions& o) { o.filters = {"golden_deliver"}; }),
       {"golden_deliver", "golden_deliver_no_target"}},
      {"exact filter",
       with([](RunOptions& o) {
         // As substrings this would keep golden_deliver_no_target too; with exact set, only the
         // equal name stays.
         o.filters = {"golden_deliver"};
         o.exact = true;
       }),
       {"golden_deliver"}},
      {"any of several filters",
       with([](RunOptions& o) {
         // The filters are given in the opposite order to the tests they match, which shows that
         // the result follows the registry and not the filters.
         o.filters = {"stop_all", "list"};
       }),
       {"golden_list_empty", "golden_stop_all"}},
      {"filter matching nothing", with([](RunOptions& o) { o.filters = {"nothing"}; }), {}},
      {"skip",
       with([](RunOptions& o) { o.skip = {"golden_stop"}; }),
       {"golden_deliver", "golden_deliver_no_target", "golden_list_empty"}},
      {"exact skip needs the whole name",
       with([](RunOptions& o) {
         // No test is called exactly golden_stop, so that text removes nothing here, although as a
         // substring it would remove two tests.
         o.skip = {"golden_stop", "golden_deliver"};
         o.exact = true;
       }),
       {"golden_deliver_no_target", "golden_list_empty", "golden_stop_all",
        "golden_stop_nonexistent"}},
      {"filters and skips combine",
       with([](RunOptions& o) {
         // The filters match four names; the skip text then removes golden_deliver_no_target and
         // golden_stop_nonexistent, since "no" occurs in both.
         o.filters = {"deliver", "stop"};
         o.skip = {"no"};
       }),
       {"golden_deliver", "golden_stop_all"}},
      {"exclude tests that expect to fail",
       with([](RunOptions& o) { o.exclude_expects_failure = true; }),
       {"golden_deliver", "golden_deliver_no_target", "golden_list_empty",
        "golden_stop_nonexistent"}},
      {"only ignored tests",
       with([](RunOptions& o) { o.ignored = IgnoredSelection::only; }),
       {"golden_list_empty"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(names(select_tests(c.options, registry())), c.expected) << c.what;
  }
}

TEST(SelectTests, IgnoreFlagsFollowTheIgnoredChoice) {
  // The filter leaves one record, golden_list_empty, so its flag is at position 0; at() throws if
  // the selection is unexpectedly empty.
  const auto flag_of_list_empty = [](IgnoredSelection choice) {
    RunOptions options;
    options.ignored = choice;
    options.filters = {"list_empty"};
    const auto selected = select_tests(options, registry());
    return selected.at(0).ignore;
  };
  // With exclude the ignored test is still selected but keeps its flag; the other two choices
  // clear it.
  EXPECT_TRUE(flag_of_list_empty(IgnoredSelection::exclude));
  EXPECT_FALSE(flag_of_list_empty(IgnoredSelection::include));
  EXPECT_FALSE(flag_of_list_empty(IgnoredSelection::only));
}

TEST(KeepShard, ShardsSplitTheSelectionByPositionIntoDisjointParts) {
  const std::vector<std::string> all = names(registry());
  EXPECT_EQ(names(keep_shard({0, 2}, registry())),
            (std::vector<std::string>{all[0], all[2], all[4]}));
  EXPECT_EQ(names(keep_shard({1, 2}, registry())), (std::vector<std::string>{all[1], all[3]}));
  EXPECT_EQ(names(keep_shard({0, 1}, registry())), all);
  // More shards than tests: the last shards run nothing.
  EXPECT_EQ(names(keep_shard({4, 5}, registry())), (std::vector<std::string>{all[4]}));
  // Positions 0 to 4 modulo 7 are 0 to 4, so none falls to index 5.
  EXPECT_TRUE(keep_shard({5, 7}, registry()).empty());
}

}  // namespace
}  // namespace runner
