/*
 * Checks how the CI protocol's settings are read and applied, using maps in place of the process
 * environment. Valid input must give a TestProtocol, whose filter and shard are then applied to
 * run options; invalid shard settings must give an OptionError with the exact message. The setting
 * names are spelled out here as literals, so a changed constant makes these tests fail.
 */
#include "test_protocol.h"

#include <gtest/gtest.h>

#include <map>

namespace runner {
namespace {

using Env = std::map<std::string, std::string>;

// Builds the settings straight from the map, so variables that a CI system sets for this test
// program itself cannot affect the results.
Settings lookup(const Env& env) { return Settings(Settings::Values(env.begin(), env.end())); }

TEST(ReadTestProtocol, UnsetChangesNothing) {
  const auto read = read_test_protocol(lookup({}));
  // Ends the test here on an error result, where std::get below would throw.
  ASSERT_TRUE(std::holds_alternative<TestProtocol>(read));
  const TestProtocol& protocol = std::get<TestProtocol>(read);
  EXPECT_FALSE(protocol.shard || protocol.shard_status_file || protocol.xml_output_file ||
               protocol.premature_exit_file || protocol.test_only);

  RunOptions options;
  // A filter given beforehand shows that applying an empty protocol neither removes nor adds one.
  options.filters = {"given"};
  apply_test_protocol(protocol, options);
  EXPECT_EQ(options.filters, std::vector<std::string>{"given"});
  EXPECT_FALSE(options.shard);
}

TEST(ReadTestProtocol, ReadsEverySetting) {
  // The index is written "+2" to show that a leading plus sign is accepted and read as 2.
  const auto read = read_test_protocol(lookup({{"TEST_TOTAL_SHARDS", "3"},
                                               {"TEST_SHARD_INDEX", "+2"},
                                               {"TEST_SHARD_STATUS_FILE", "status"},
                                               {"XML_OUTPUT_FILE", "out.xml"},
                                               {"TEST_PREMATURE_EXIT_FILE", "premature"},
                                               {"TESTBRIDGE_TEST_ONLY", "golden_deliver"}}));
  ASSERT_TRUE(std::holds_alternative<TestProtocol>(read));
  const TestProtocol& protocol = std::get<TestProtocol>(read);
  ASSERT_TRUE(protocol.shard);
  EXPECT_EQ(protocol.shard->index, 2u);
  EXPECT_EQ(protocol.shard->total, 3u);
  EXPECT_EQ(protocol.shard_status_file, "status");
  EXPECT_EQ(protocol.xml_output_file, "out.xml");
  EXPECT_EQ(protocol.premature_exit_file, "premature");

  RunOptions options;
  options.filters = {"golden_stop"};
  apply_test_protocol(protocol, options);
  // The protocol's filter comes after the one already given and does not replace it.
  EXPECT_EQ(options.filters, (std::vector<std::string>{"golden_stop", "golden_deliver"}));
  ASSERT_TRUE(options.shard);
  EXPECT_EQ(options.shard->index, 2u);
}

// An empty path or filter is read as absent. For the filter this matters because an empty text is
// a substring of every name.
TEST(ReadTestProtocol, EmptyFileSettingsCountAsUnset) {
  const auto read = read_test_protocol(lookup(
      {{"XML_OUTPUT_FILE", ""}, {"TEST_PREMATURE_EXIT_FILE", ""}, {"TESTBRIDGE_TEST_ONLY", ""}}));
  ASSERT_TRUE(std::holds_alternative<TestProtocol>(read));
  const TestProtocol& protocol = std::get<TestProtocol>(read);
  EXPECT_FALSE(protocol.xml_output_file || protocol.premature_exit_file || protocol.test_only);
}

TEST(ReadTestProtocol, RejectsInvalidShardSettingsWithAClearMessage) {
  // The rows cover each way to fail: half a pair, an index equal to the total, a total of 0, and
  // text that is not an unsigned number. With total and index both 0, the total is the one
  // reported. An empty index is a number error and not a missing setting, unlike the empty file
  // settings above.
  const struct {
    Env env;
    const char* message;
  } cases[] = {
      {{{"TEST_TOTAL_SHARDS", "3"}},
       "TEST_TOTAL_SHARDS is set but TEST_SHARD_INDEX is not; sharding needs both"},
      {{{"TEST_SHARD_INDEX", "0"}},
       "TEST_SHARD_INDEX is set but TEST_TOTAL_SHARDS is not; sharding needs both"},
      {{{"TEST_TOTAL_SHARDS", "3"}, {"TEST_SHARD_INDEX", "3"}},
       "TEST_SHARD_INDEX is `3`, should be below TEST_TOTAL_SHARDS (3)"},
      {{{"TEST_TOTAL_SHARDS", "0"}, {"TEST_SHARD_INDEX", "0"}},
       "TEST_TOTAL_SHARDS is `0`, should be at least 1"},
      {{{"TEST_TOTAL_SHARDS", "three"}, {"TEST_SHARD_INDEX", "0"}},
       "TEST_TOTAL_SHARDS is `three`, should be a number (invalid digit found in string)"},
      {{{"TEST_TOTAL_SHARDS", "3"}, {"TEST_SHARD_INDEX", "-1"}},
       "TEST_SHARD_INDEX is `-1`, should be a number (invalid digit found in string)"},
      {{{"TEST_TOTAL_SHARDS", "3"}, {"TEST_SHARD_INDEX", ""}},
       "TEST_SHARD_INDEX is ``, should be a number (cannot parse integer from empty string)"},
  };
  for (const auto& c : cases) {
    const auto read = read_test_protocol(lookup(c.env));
    const auto* error = std::get_if<OptionError>(&read);
    // Must be an assertion that stops the test, because the next line dereferences the pointer;
    // rows after a failing one are then not run.
    ASSERT_NE(error, nullptr) << c.message;
    EXPECT_EQ(error->message, c.message);
  }
}

}  // namespace
}  // namespace runner
