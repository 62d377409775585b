#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reporters/junit_document.h"
#include "test_support/report_fixture.h"
#include "test_support/xml_check.h"

namespace runner {
namespace {

using test_support::CollectingConsole;
using test_support::is_valid_junit;
using test_support::test_record;

// Keeps every whole document it is given.
struct KeptDocuments final : DocumentWriter {
  void replace(std::string_view document) override { documents.emplace_back(document); }
  std::vector<std::string> documents;
};

std::size_t count_of(const std::string& text, std::string_view piece) {
  std::size_t count = 0;
  for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
  return count;
}

TEST(JunitFileReporter, EveryWriteIsAWholeValidDocumentOfTheResultsSoFar) {
  KeptDocuments file;
  RunOptions options;
  options.show_output = true;
  const auto results = test_support::sample_results();
  const bool succeeded = test_support::play_run(*make_junit_file_reporter(options, file), results,
                                           test_support::sample_tally());
  EXPECT_FALSE(succeeded);

  // One document when the run starts, one per result, one at the end.
  ASSERT_EQ(file.documents.size(), results.size() + 2);
  for (std::size_t i = 0; i < file.documents.size(); ++i) {
    EXPECT_TRUE(is_valid_junit(file.documents[i])) << i << ": " << file.documents[i];
  }
  EXPECT_NE(file.documents[0].find("failures=\"0\" tests=\"9\" skipped=\"0\" ><system-out/>"),
            std::string::npos)
      << file.documents[0];
  EXPECT_EQ(count_of(file.documents[1], "<testcase "), 1u);
  EXPECT_NE(file.documents[2].find("failures=\"1\""), std::string::npos) << file.documents[2];

  // The last document is the one the junit format writes.
  CollectingConsole console;
  test_support::play_run(*make_junit_reporter(options, console.console), results,
                    test_support::sample_tally());
  EXPECT_EQ(file.documents.back(), console.text);
}

TEST(JunitFileReporter, AListingWritesNothing) {
  KeptDocuments file;
  auto reporter = make_junit_file_reporter(RunOptions{}, file);
  reporter->discovery_start();
  reporter->test_discovered(test_record("golden_deliver"), "test");
  reporter->discovery_finish(RunTally{});
  EXPECT_TRUE(file.documents.empty());
}

}  // namespace
}  // namespace runner
