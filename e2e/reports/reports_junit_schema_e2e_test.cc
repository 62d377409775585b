// The suite's JUnit documents, passing and failing, are valid against the
// schema that CI servers check them with. Built where libxml2 is (not on
// Windows).

#include <gtest/gtest.h>

#include "reports_sandbox.h"
#include "test_support/xml_check.h"

namespace reports {
namespace {

using runner::test_support::is_valid_junit;

TEST_F(ReportsTest, JunitDocumentsAreValid) {
  const SuiteRun passing = run_suite("junit", {});
  EXPECT_EQ(passing.exit_code, 0) << passing.out << passing.err;
  EXPECT_TRUE(is_valid_junit(passing.out)) << passing.out;

  const SuiteRun failing = run_suite("junit", {"golden_stop"}, kStopFails);
  EXPECT_EQ(failing.exit_code, 101) << failing.out << failing.err;
  EXPECT_TRUE(is_valid_junit(failing.out)) << failing.out;
}

}  // namespace
}  // namespace reports
