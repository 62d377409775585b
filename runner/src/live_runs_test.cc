/*
 * Checks that stops handed out by LiveRuns keep the first reason given, that only the first
 * interrupt is recorded and wakes the runner, and that a thread sees the stop of its scope.
 */
#include "live_runs.h"

#include <gtest/gtest.h>

#include "golden_runner/runner/run_stop.h"
#include "golden_runner/runner/test.h"

namespace runner {
namespace {

TEST(LiveRuns, EndingStopsTheRunningTestsAndEveryLaterOne) {
  LiveRuns live;
  const platform::RunStop first = *live.add(0, "first");
  EXPECT_FALSE(first.requested());
  live.end_all("the run is ending early");
  // Must change nothing, either for the running test or for one added afterwards.
  live.end_all("a later reason");
  EXPECT_EQ(first.reason(), "the run is ending early");
  EXPECT_EQ(live.add(2, "late")->reason(), "the run is ending early");
}

TEST(LiveRuns, TheFirstInterruptNamesTheRunningTestsInStartOrderAndWakes) {
  LiveRuns live;
  int wakes = 0;
  live.set_waker([&] { ++wakes; });
  const platform::RunStop b = *live.add(1, "b");
  live.add(2, "finished");
  // Added last but with position 0, so the expected order of a before b can only come from
  // sorting.
  const platform::RunStop a = *live.add(0, "a");
  live.remove(2);
  EXPECT_TRUE(live.interrupt(2, "SIGINT"));
  EXPECT_FALSE(live.interrupt(15, "SIGTERM"));
  EXPECT_EQ(wakes, 1);
  ASSERT_TRUE(live.interruption());
  EXPECT_EQ(live.interruption()->signal_name, "SIGINT");
  EXPECT_EQ(live.interruption()->running, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(b.reason(), "interrupted by SIGINT");
}

TEST(CurrentRunStop, IsTheTestsOwnAndHandedToTheThreadsItStarts) {
  EXPECT_FALSE(current_run_stop().requested());
  platform::RunStop stop;
  const RunStopScope scope(stop);
  // Requested through the original after the scope took its copy: copies share one state.
  stop.request("ended");
  EXPECT_EQ(current_run_stop().reason(), "ended");
  std::optional<std::string> seen;
  // Joined before `seen` is read, as the thread writes to it by reference.
  start_captured_thread([&] { seen = current_run_stop().reason(); }).join();
  EXPECT_EQ(seen, "ended");
}

}  // namespace
}  // namespace runner
