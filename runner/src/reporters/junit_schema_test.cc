// The junit format's approved documents (which junit_test compares the
// output with) are valid against the JUnit schema that CI servers use.
// Built where libxml2 is (not on Windows).

#include <gtest/gtest.h>

#include <string>

#include "test_support/approved.h"
#include "test_support/xml_check.h"

namespace runner {
namespace {

TEST(JunitReporterSchema, ApprovedDocumentsAreValid) {
  for (const char* name :
       {"junit_run.xml", "junit_passing.xml", "junit_retries.xml", "junit_file_run.xml"}) {
    const std::string document =
        test_support::read_file(std::string(RUNNER_TESTDATA_DIR) + "/" + name);
    ASSERT_FALSE(document.empty()) << name;
    EXPECT_TRUE(test_support::is_valid_junit(document)) << name;
  }
}

TEST(JunitReporterSchema, TheCheckRejectsAnInvalidDocument) {
  EXPECT_FALSE(test_support::is_valid_junit("<testsuites><testcase/></testsuites>"));
  EXPECT_FALSE(test_support::is_valid_junit("<testsuites>"));
}

}  // namespace
}  // namespace runner
