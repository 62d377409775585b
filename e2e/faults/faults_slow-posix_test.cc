// A tool that hangs for a little over a minute. With more than one thread
// the runner warns once, after 60 seconds, and keeps waiting; with one
// thread it waits without a word. Both runs go side by side.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <string>

#include "suite_driver.h"

namespace faults {
namespace {

using ::testing::HasSubstr;

TEST(HangingTool, WarnsOnceWithThreadsAndKeepsWaiting) {
  const Workspace threaded;
  const Workspace serial;
  const Env hang = {{"FAULT_VESK_LIST", "hang"}, {"FAULT_VESK_HANG_MS", "65000"}};
  auto threaded_run = std::async(std::launch::async, [&] {
    return run_command(threaded.suite_command(
        {"--test-threads", "2", "golden_list_empty", "golden_stop_all"}, hang));
  });
  const SuiteRun one =
      run_command(serial.suite_command({"--test-threads", "1", "golden_list_empty"}, hang));
  const SuiteRun two = threaded_run.get();

  const std::string warning = "test golden_list_empty has been running for over 60 seconds\n";
  EXPECT_EQ(two.exit_code, 0) << two.out;
  EXPECT_EQ(count_of(two.out, warning), 1u) << two.out;
  EXPECT_LT(two.out.find(warning), two.out.find("test golden_list_empty ... ok\n")) << two.out;
  EXPECT_THAT(two.out, HasSubstr("test result: ok. 2 passed; 0 failed;"));

  EXPECT_EQ(one.exit_code, 0) << one.out;
  EXPECT_EQ(count_of(one.out, "has been running for over"), 0u) << one.out;
  EXPECT_THAT(one.out, HasSubstr("test golden_list_empty ... ok\n"));

  for (const Workspace* workspace : {&threaded, &serial}) {
    EXPECT_TRUE(std::filesystem::is_empty(workspace->temp_dir()));
  }
}

}  // namespace
}  // namespace faults
