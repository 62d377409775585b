#include <string>

#include <gtest/gtest.h>

#include "golden_runner/runner/reporter.h"
#include "test_support/report_fixture.h"

namespace runner {
namespace {

using namespace test_support;

// The listing tells the formats apart: pretty ends it with the counts,
// terse prints the names only, json writes one object per event.
TEST(MakeReporter, PicksTheFormatAndListsJunitLikePretty) {
  struct Case {
    OutputFormat format;
    std::string listing;
  };
  const Case cases[] = {
      {OutputFormat::pretty, "golden_setup: test\n\n1 test, 0 benchmarks\n"},
      {OutputFormat::junit, "golden_setup: test\n\n1 test, 0 benchmarks\n"},
      {OutputFormat::terse, "golden_setup: test\n"},
  };
  for (const Case& c : cases) {
    RunOptions options;
    options.format = c.format;
    options.list = true;
    CollectingConsole out;
    auto reporter = make_reporter(options, out.console);
    RunTally tally;
    tally.listed_tests = 1;
    reporter->discovery_start();
    reporter->test_discovered(test_record("golden_setup"), "test");
    reporter->discovery_finish(tally);
    EXPECT_EQ(out.text, c.listing) << static_cast<int>(c.format);
  }

  RunOptions json;
  json.format = OutputFormat::json;
  CollectingConsole out;
  make_reporter(json, out.console)->run_start(9, std::nullopt);
  EXPECT_EQ(out.text.rfind("{ ", 0), 0u) << out.text;
}

}  // namespace
}  // namespace runner
