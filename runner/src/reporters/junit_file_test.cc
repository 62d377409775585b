#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support/kept_documents.h"
#include "test_support/report_fixture.h"

namespace runner {
namespace {

using test_support::CollectingConsole;
using test_support::KeptDocuments;
using test_support::test_record;

std::size_t count_of(const std::string& text, std::string_view piece) {
  std::size_t count = 0;
  for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
  return count;
}

// The number in the suite element's attribute `name`.
std::size_t suite_count(const std::string& document, const std::string& name) {
  const std::string key = " " + name + "=\"";
  const auto at = document.find(key, document.find("<testsuite "));
  if (at == std::string::npos) return static_cast<std::size_t>(-1);
  return std::stoul(document.substr(at + key.size()));
}

// That each of them is a valid document is junit_file_schema_test's.
TEST(JunitFileReporter, EveryWriteIsAWholeDocumentOfTheResultsSoFar) {
  const KeptDocuments file = test_support::sample_run_documents();

  // One document when the run starts, one per result, one at the end.
  ASSERT_EQ(file.documents.size(), test_support::sample_results().size() + 2);
  for (const std::string& document : file.documents) {
    EXPECT_TRUE(document.starts_with("<?xml ")) << document;
    EXPECT_TRUE(document.ends_with("</testsuites>\n")) << document;
    // Whenever the run is killed, the counts are those of the elements the
    // file holds (an ignored test is counted and has none).
    EXPECT_EQ(suite_count(document, "tests") - suite_count(document, "skipped"),
              count_of(document, "<testcase "))
        << document;
    EXPECT_EQ(suite_count(document, "failures"), count_of(document, "<failure ")) << document;
  }
  EXPECT_NE(file.documents[0].find("failures=\"0\" tests=\"0\" skipped=\"0\" ><system-out/>"),
            std::string::npos)
      << file.documents[0];
  EXPECT_EQ(count_of(file.documents[1], "<testcase "), 1u);
  EXPECT_NE(file.documents[2].find("failures=\"1\""), std::string::npos) << file.documents[2];

  test_support::expect_approved("junit_file_run.xml", file.documents.back());
}

// What CI dashboards show beyond pass and fail; the junit format on the
// console keeps its own document (its name "test", times only with timing,
// no message on a plain failure).
TEST(JunitFileReporter, HoldsTheProgramsNameRealTimesAndAMessageOnEveryFailure) {
  const std::string last = test_support::sample_run_documents().documents.back();
  EXPECT_NE(last.find("<testsuite name=\"golden_vesk\" package=\"golden_vesk\""),
            std::string::npos);
  EXPECT_NE(last.find("name=\"golden_broken\" time=\"2\"><failure message=\"assertion `left == "
                      "right` failed: exit code of &lt;broken&gt; &amp; &quot;more&quot;\" "
                      "type=\"assert\"/>"),
            std::string::npos)
      << last;
  // Where each test comes from, and how long the run took.
  EXPECT_NE(last.find("<testcase classname=\"tests.golden_vesk.cases\" name=\"golden_broken\""),
            std::string::npos)
      << last;
  EXPECT_NE(last.find(" skipped=\"2\" time=\""), std::string::npos) << last;
  EXPECT_NE(last.find("name=\"golden_slow\" time=\"1.25\"><failure message=\"time limit "
                      "exceeded\" type=\"timeout\"/>"),
            std::string::npos)
      << last;
  // A failure whose message is unknown still says something.
  KeptDocuments file;
  const auto reporter = make_junit_file_reporter(RunOptions{}, file, "suite");
  test_support::RunDriver run(*reporter, 1, 1);
  run.run(test_record("golden_setup"), TestOutcome::failed(), "", std::chrono::milliseconds(5));
  EXPECT_NE(file.documents.back().find("time=\"0.005\"><failure message=\"the test failed\""),
            std::string::npos)
      << file.documents.back();

  RunOptions options;
  options.show_output = true;
  CollectingConsole console;
  test_support::play_run(*make_junit_reporter(options, console.console),
                         test_support::sample_results(), test_support::sample_tally());
  EXPECT_NE(console.text.find("<testsuite name=\"test\" package=\"test\""), std::string::npos);
  EXPECT_EQ(console.text.find("message=\"assertion"), std::string::npos) << console.text;
  EXPECT_EQ(console.text.find("time=\"2\""), std::string::npos) << "no times without timing";
}

TEST(JunitFileReporter, LargeOutputsAreRewrittenWithinThreeTimesTheFinalSize) {
  KeptDocuments file;
  // Without the allowance for small documents, so that small outputs show
  // the batching.
  auto reporter = make_junit_file_reporter(RunOptions{}, file, "test", 0);
  constexpr std::size_t kResults = 12;
  reporter->run_start(kResults, std::nullopt);
  RunTally tally;
  for (std::size_t i = 0; i < kResults; ++i) {
    // Growing outputs: every write counts.
    const std::string output((i + 1) * 1000, 'o');
    tally.total = i + 1;
    tally.failed = i + 1;
    reporter->test_result(test_record("test_" + std::to_string(i)), TestOutcome::failed(),
                          std::nullopt, output, tally);
  }
  reporter->run_finish(tally);

  std::size_t written = 0;
  for (const std::string& document : file.documents) {
    written += document.size();
    EXPECT_EQ(suite_count(document, "tests"), count_of(document, "<testcase "));
  }
  const std::size_t final_size = file.documents.back().size();
  EXPECT_EQ(count_of(file.documents.back(), "<testcase "), kResults);
  EXPECT_LE(written, 3 * final_size);
  // Batched, yet never far behind: until the result that brings the next
  // write, the document would hold less than twice what the file holds.
  EXPECT_LT(file.documents.size(), kResults + 2);
  constexpr std::size_t kLargestResult = kResults * 1000 + 200;
  for (std::size_t i = 1; i < file.documents.size(); ++i) {
    EXPECT_LE(file.documents[i].size(), 2 * file.documents[i - 1].size() + kLargestResult);
  }
  EXPECT_FALSE(file.failed);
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
