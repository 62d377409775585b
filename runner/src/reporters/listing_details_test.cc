/*
 * Sends the same listing through a terse reporter alone and through a fan-out of that reporter and
 * the details one, and expects the second text to be the first with the "::test" lines after it.
 */
#include "reporters/listing_details.h"

#include <gtest/gtest.h>

#include "reporters/fan_out.h"
#include "test_support/report_fixture.h"

namespace runner {
namespace {

using test_support::CollectingConsole;
using test_support::test_record;

TEST(ListingDetailsReporter, FannedOutItsLinesFollowTheListingsOwnText) {
  CollectingConsole plain;
  CollectingConsole detailed;
  RunOptions options;
  options.format = OutputFormat::terse;
  TestRecord ignored = test_support::ignored_record("golden_later", "not yet");
  // Makes the two records differ in kind as well as in state; the other one is listed as
  // integration.
  ignored.kind = TestKind::unit;
  const auto list = [&](Reporter& reporter) {
    reporter.discovery_start();
    reporter.test_discovered(test_record("golden_deliver"), "test");
    reporter.test_discovered(ignored, "test");
    reporter.discovery_finish(RunTally{});
  };
  list(*make_reporter(options, plain.console));
  // Both reporters write to one console, so the text shows the order of their writes.
  list(*make_fan_out_reporter(make_reporter(options, detailed.console),
                              make_listing_details_reporter(detailed.console)));
  EXPECT_EQ(plain.text, "golden_deliver: test\ngolden_later: test\n");
  EXPECT_EQ(detailed.text, plain.text +
                               "::test integration run golden_deliver\n"
                               "::test unit ignored golden_later\n");
}

}  // namespace
}  // namespace runner
