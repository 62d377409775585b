// The main of the project's GoogleTest executables: GoogleTest's own,
// except that an executable that passed none of its tests, because each
// one it ran skipped itself or none applies here, ends with the status that
// ctest reports as skipped (SKIP_RETURN_CODE) rather than as passed.
// The test files of an area share one executable: two tests of one name
// (each file's in its own unnamed namespace, which the linker lets by)
// would be one ctest test, so such an executable refuses to run.

#include <cstdio>
#include <set>
#include <string>

#include <gtest/gtest.h>

namespace {

constexpr int kSkippedStatus = 77;

bool listing_only() {
#ifdef GTEST_FLAG_GET
  return GTEST_FLAG_GET(list_tests);
#else
  return ::testing::GTEST_FLAG(list_tests);
#endif
}

// Names a test whose full name an earlier test already has; true if any.
bool names_a_test_twice() {
  const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
  std::set<std::string> seen;
  bool twice = false;
  for (int s = 0; s < unit.total_test_suite_count(); ++s) {
    const ::testing::TestSuite& suite = *unit.GetTestSuite(s);
    for (int t = 0; t < suite.total_test_count(); ++t) {
      const std::string name = std::string(suite.name()) + "." + suite.GetTestInfo(t)->name();
      if (!seen.insert(name).second) {
        std::fprintf(stderr, "two tests of this executable are named %s\n", name.c_str());
        twice = true;
      }
    }
  }
  return twice;
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (names_a_test_twice()) return 1;
  const int status = RUN_ALL_TESTS();
  const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
  if (status != 0 || listing_only() || unit.successful_test_count() > 0) return status;
  if (unit.test_to_run_count() == 0) std::puts("no test of this executable runs here");
  return kSkippedStatus;
}
