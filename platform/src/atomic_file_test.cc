/*
 * Runs file replacement, touching, sweeping and ending against a real temporary directory, and
 * checks each result by reading the disk back. The fixture supplies the directory and a count of
 * its entries; that count is how the tests notice a temporary file left beside the target. The
 * last test needs a child process, because end_replacements sets a flag that nothing clears, and
 * later replacements in the same process would be refused.
 */
#include "golden_runner/platform/file.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

#include "golden_runner/platform/temp_dir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps line ends and NUL bytes as they are on disk. A file that cannot be opened
// reads as an empty string, so an empty result alone does not prove that the file exists.
std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class AtomicFileTest : public ::testing::Test {
 protected:
  fs::path path(const char* name) const { return dir_.path() / name; }
  // Directory iteration also yields names that start with a dot, so a leftover
  // ".report.xml.new-XXXXXX" raises the count.
  std::size_t entries() const {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()));
  }

  TempDir dir_ = std::move(TempDir::create()).value();
};

TEST_F(AtomicFileTest, ReplacesTheWholeContentAndLeavesNoTemporaryFile) {
  const fs::path file = path("report.xml");
  // Each content replaces the one before: the shorter second would show a leftover tail if the
  // file were overwritten in place, the empty one must still leave a file, and the explicit length
  // 3 carries the NUL that a plain literal would stop at.
  for (const std::string& content : {std::string("a longer first document"), std::string("second"),
                                     std::string(), std::string("a\0b", 3)}) {
    ASSERT_TRUE(replace_file_atomically(file, content).ok());
    EXPECT_EQ(read(file), content);
  }
  // Four replacements, one entry: each temporary was renamed onto the target.
  EXPECT_EQ(entries(), 1u);
}

TEST_F(AtomicFileTest, KeepsThePermissionsOfTheFileItReplaces) {
  ASSERT_TRUE(replace_file_atomically(path("old"), "old content that is longer\n").ok());
  const fs::perms kept = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                         fs::perms::owner_exec;
  // Group read and owner execute make this mode unlike a usual default for new files, so finding
  // it again after the replacement means it was carried over.
  fs::permissions(path("old"), kept);
  // Where the file system has no such permission bits (Windows), only the
  // content is checked.
  const bool has_permission_bits = fs::status(path("old")).permissions() == kept;
  ASSERT_TRUE(replace_file_atomically(path("old"), "new\n").ok());
  EXPECT_EQ(read(path("old")), "new\n");
  if (has_permission_bits) {
    EXPECT_EQ(fs::status(path("old")).permissions(), kept);
  }
}

TEST_F(AtomicFileTest, AFailureLeavesTheTargetAsItWasAndNothingBeside) {
  // A directory cannot be replaced by a file: the rename fails after the
  // new content was written in full.
  fs::create_directory(path("dir"));
  // The target's kind is checked before a temporary is named, so a directory is turned down with
  // nothing created; the one entry counted below is "dir" itself.
  const auto replaced = replace_file_atomically(path("dir"), "x");
  ASSERT_FALSE(replaced.ok());
  EXPECT_EQ(replaced.error().kind(), ErrorKind::IsADirectory);
  EXPECT_TRUE(fs::is_directory(path("dir")));
  EXPECT_EQ(entries(), 1u);

  // A missing parent directory is an error and is not created: the count stays at 1.
  const auto no_parent = replace_file_atomically(path("missing") / "report.xml", "x");
  ASSERT_FALSE(no_parent.ok());
  EXPECT_EQ(no_parent.error().kind(), ErrorKind::NotFound);
  EXPECT_EQ(entries(), 1u);
}

TEST_F(AtomicFileTest, TouchCreatesAMissingFileAndKeepsAnExistingOne) {
  const fs::path file = path("status");
  ASSERT_TRUE(touch_file(file).ok());
  EXPECT_TRUE(fs::exists(file));
  // Content is needed here because touching an empty file could not show whether the open had
  // truncated it.
  ASSERT_TRUE(replace_file_atomically(file, "kept").ok());
  ASSERT_TRUE(touch_file(file).ok());
  EXPECT_EQ(read(file), "kept");
  EXPECT_FALSE(touch_file(path("missing") / "status").ok());
}

TEST_F(AtomicFileTest, OnlyTheTemporariesOfOneFileAreSwept) {
  const auto now = fs::file_time_type::clock::now();
  // One row per reason to sweep or to spare a file. With a limit of 60 seconds, the row aged 120
  // goes and the row aged 5 stays. The last row has three characters after the mark where six are
  // required, so the five characters compared with ".new-" are "xml.n" and the name is rejected.
  const struct {
    const char* name;
    std::chrono::seconds age;
    bool swept;
  } files[] = {
      {".results.xml.new-Ab3xZ9", std::chrono::seconds(120), true},
      {".results.xml.new-Qq1234", std::chrono::seconds(5), false},  // a live writer's
      {".other.xml.new-Ab3xZ9", std::chrono::seconds(120), false},  // another file's
      {".results.xml.new-abc", std::chrono::seconds(120), false},   // not of this naming
  };
  for (const auto& file : files) {
    std::ofstream(path(file.name)) << "partial";
    // The time is set after the stream in the line above has been destroyed; a later write or
    // flush would make the file look fresh again.
    fs::last_write_time(path(file.name), now - file.age);
  }
  const auto swept = sweep_abandoned_replacements_of(path("results.xml"), std::chrono::minutes(1));
  EXPECT_EQ(swept.size(), 1u);
  for (const auto& file : files) EXPECT_EQ(fs::exists(path(file.name)), !file.swept) << file.name;
}

#if GTEST_HAS_DEATH_TEST
TEST_F(AtomicFileTest, AnEndingRemovesTheReplacementUnderWay) {
  const fs::path file = path("results.xml");
  ASSERT_TRUE(replace_file_atomically(file, "old").ok());
  // The ending holds for the rest of the process: it runs in a child.
  EXPECT_EXIT(
      {
        std::atomic<bool> writing = false;
        std::thread writer([&] {
          // This callback runs while the writer holds the in-progress mutex. The 200 ms pause
          // makes end_replacements poll for that mutex, well inside its one second limit. Once the
          // lock is free, the rename and the removal may come in either order, which is why both
          // "old" and "new" are accepted.
          const auto replaced = replace_file_atomically(file, [&](const PieceWriter& write) {
            // Set from inside the callback, so the main thread calls end_replacements only once
            // the temporary is registered and its write has begun.
            writing = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            return write("new");
          });
          static_cast<void>(replaced);
        });
        while (!writing) std::this_thread::yield();
        end_replacements();
        writer.join();
        const std::string content = read(file);
        const auto later = replace_file_atomically(file, "later");
        const bool refused = !later.ok() && later.error().kind() == ErrorKind::Interrupted;
        // The rewrite under way is either gone or done, never left beside.
        std::exit(entries() == 1 && (content == "old" || content == "new") && refused ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}
#endif

}  // namespace
}  // namespace platform
