// Every document that the result file holds at any moment is valid against
// the JUnit schema. Built where libxml2 is (not on Windows).

#include <gtest/gtest.h>

#include <string>

#include "test_support/kept_documents.h"
#include "test_support/xml_check.h"

namespace runner {
namespace {

TEST(JunitFileReporterSchema, EveryWriteIsAValidDocument) {
  const test_support::KeptDocuments file = test_support::sample_run_documents();
  ASSERT_FALSE(file.documents.empty());
  for (const std::string& document : file.documents) {
    EXPECT_TRUE(test_support::is_valid_junit(document)) << document;
  }
}

}  // namespace
}  // namespace runner
