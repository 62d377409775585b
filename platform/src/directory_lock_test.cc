/*
 * Has two threads contend for one directory's lock, and checks that the second waits, gets it
 * after release, and leaves no entry behind.
 */
#include "golden_runner/platform/directory_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <iterator>
#include <optional>
#include <thread>

#include "golden_runner/platform/temp_dir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(DirectoryLock, ASecondTakerWaitsForTheFirst) {
  const TempDir dir = std::move(TempDir::create()).value();
  const auto entries = [&] {
    return std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator());
  };
  // Held in an optional so that reset() can release the lock in mid-test.
  std::optional<DirectoryLock> first;
  {
    auto taken = DirectoryLock::take(dir.path(), [] { ADD_FAILURE() << "nobody held it"; });
    ASSERT_TRUE(taken.ok()) << taken.error().debug();
    first.emplace(std::move(taken).value());
  }

  std::atomic<bool> waited = false, second_holds = false;
  std::thread second([&] {
    auto taken = DirectoryLock::take(dir.path(), [&] { waited = true; });
    EXPECT_TRUE(taken.ok());
    second_holds = true;
  });
  // Gives the second thread time to reach the lock; it must still be waiting afterwards.
  std::this_thread::sleep_for(300ms);
  EXPECT_FALSE(second_holds);
  first.reset();
  // After the join the second lock is released too, so the directory must be empty.
  second.join();
  EXPECT_TRUE(waited);
  EXPECT_TRUE(second_holds);
  EXPECT_EQ(entries(), 0) << "the lock left something behind";

  // A missing directory is an error, not created.
  EXPECT_FALSE(DirectoryLock::take(dir.path() / "missing", {}).ok());
}

}  // namespace
}  // namespace platform
