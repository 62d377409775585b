// The main of the project's GoogleTest executables: GoogleTest's own,
// except that an executable that passed none of its tests, because each
// one it ran skipped itself or none applies here, ends with the status that
// ctest reports as skipped (SKIP_RETURN_CODE) rather than as passed.

#include <cstdio>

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

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const int status = RUN_ALL_TESTS();
  const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
  if (status != 0 || listing_only() || unit.successful_test_count() > 0) return status;
  if (unit.test_to_run_count() == 0) std::puts("no test of this executable runs here");
  return kSkippedStatus;
}
