// The protocol through which CI systems drive test programs, end to end on
// a copy of the suite: shards, the result file, the premature-exit marker
// and TEST_TMPDIR. What needs POSIX processes or libxml2 is in
// protocol_e2e-posix_test.cc.

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <set>
#include <string>

#include "protocol_sandbox.h"

namespace protocol {
namespace {

// These tests start the suite as a child process through run_suite and judge it from outside: by
// exit code, by its two output streams and by what it leaves on disk. The fixture gives each test
// a new work directory, so a file found there was put there by the test itself or by the suites it
// ran. The sharding test gathers names over its three runs, while the other two look at each run
// alone.
TEST_F(ProtocolTest, ThreeShardsRunDisjointPartsThatMakeUpTheSuite) {
  std::set<std::string> union_of_shards;
  for (const char* index : {"0", "1", "2"}) {
    const fs::path status = path("status");
    // A status file left by the previous shard would satisfy the exists check below. Removing a
    // file that is not there is no error, so the first round passes here too.
    fs::remove(status);
    const SuiteRun run = run_suite({}, {{"TEST_TOTAL_SHARDS", "3"},
                                        {"TEST_SHARD_INDEX", index},
                                        {"TEST_SHARD_STATUS_FILE", status.string()}});
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_TRUE(fs::exists(status)) << "shard " << index;
    const std::set<std::string> shard = reported_tests(run.out);
    // Nine tests over three shards make three each, and the other six count as filtered out.
    EXPECT_EQ(shard.size(), 3u) << run.out;
    EXPECT_NE(run.out.find("6 filtered out"), std::string::npos) << run.out;
    for (const std::string& name : shard) {
      // The insertion fails for a name already in the set, which catches overlap; the comparison
      // after the loop catches a test that no shard ran.
      EXPECT_TRUE(union_of_shards.insert(name).second) << name << " ran in two shards";
    }
  }
  EXPECT_EQ(union_of_shards, kAllTests);
}

TEST_F(ProtocolTest, InvalidSettingsStopBeforeAnyTestRuns) {
  // The directory is never created, so no file can be created under it.
  const std::string missing = path("missing").string() + "/file";
  const struct {
    Env env;
    std::string error_start;
  } cases[] = {
      {{{"TEST_TOTAL_SHARDS", "3"}, {"TEST_SHARD_INDEX", "3"}},
       "error: TEST_SHARD_INDEX is `3`, should be below TEST_TOTAL_SHARDS (3)\n"},
      {{{"TEST_SHARD_INDEX", "1"}},
       "error: TEST_SHARD_INDEX is set but TEST_TOTAL_SHARDS is not; sharding needs both\n"},
      {{{"TEST_PREMATURE_EXIT_FILE", missing}},
       "error: cannot create TEST_PREMATURE_EXIT_FILE `" + missing + "`: "},
      {{{"XML_OUTPUT_FILE", missing}}, "error: io error when listing tests: "},
  };
  for (const auto& c : cases) {
    const SuiteRun run = run_suite({}, c.env);
    EXPECT_EQ(run.exit_code, 101) << c.error_start;
    EXPECT_TRUE(run.err.starts_with(c.error_start)) << run.err;
    // The XML_OUTPUT_FILE row needs this check: its expected start does not contain the setting's
    // name.
    EXPECT_NE(run.err.find(c.env.front().first), std::string::npos) << "names the setting";
    EXPECT_EQ(run.out.find("test golden_"), std::string::npos) << run.out;
  }
  EXPECT_TRUE(fs::is_empty(system_tmp()));
}

// That the result file is valid JUnit is protocol_e2e-posix_test's.
TEST_F(ProtocolTest, NormalRunLeavesAResultFileNoMarkerAndNoHomes) {
  const fs::path xml = path("results.xml");
  const fs::path marker = path("premature_exit");
  const SuiteRun run =
      run_suite({"--format", "terse"}, {{"XML_OUTPUT_FILE", xml.string()},
                                        {"TEST_PREMATURE_EXIT_FILE", marker.string()},
                                        {"TEST_TMPDIR", test_tmp().string()},
                                        {"TESTBRIDGE_TEST_ONLY", "golden_"}});
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_TRUE(run.out.starts_with("\nrunning 9 tests\n.........\n")) << run.out;
  EXPECT_EQ(junit_tests(e2e::read_file(xml)), kAllTests);
  EXPECT_FALSE(fs::exists(marker)) << "the marker goes when the runner ends normally";
  EXPECT_TRUE(fs::is_empty(test_tmp()));
  EXPECT_TRUE(fs::is_empty(system_tmp())) << "homes are made under TEST_TMPDIR only";
  // Nothing beside the result file: its temporary copies are renamed over it.
  EXPECT_EQ(std::distance(fs::directory_iterator(work_->path()), fs::directory_iterator()), 3);
}

}  // namespace
}  // namespace protocol
