#include "golden_runner/platform/file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "golden_runner/platform/temp_dir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class AtomicFileTest : public ::testing::Test {
 protected:
  fs::path path(const char* name) const { return dir_.path() / name; }
  std::size_t entries() const {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()));
  }

  TempDir dir_ = std::move(TempDir::create()).value();
};

TEST_F(AtomicFileTest, ReplacesTheWholeContentAndLeavesNoTemporaryFile) {
  const fs::path file = path("report.xml");
  for (const std::string& content : {std::string("a longer first document"), std::string("second"),
                                     std::string(), std::string("a\0b", 3)}) {
    ASSERT_TRUE(replace_file_atomically(file, content).ok());
    EXPECT_EQ(read(file), content);
  }
  EXPECT_EQ(entries(), 1u);
}

TEST_F(AtomicFileTest, KeepsThePermissionsOfTheFileItReplaces) {
  ASSERT_TRUE(replace_file_atomically(path("old"), "old content that is longer\n").ok());
  const fs::perms kept = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                         fs::perms::owner_exec;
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
  const auto replaced = replace_file_atomically(path("dir"), "x");
  ASSERT_FALSE(replaced.ok());
  EXPECT_EQ(replaced.error().kind(), ErrorKind::IsADirectory);
  EXPECT_TRUE(fs::is_directory(path("dir")));
  EXPECT_EQ(entries(), 1u);

  const auto no_parent = replace_file_atomically(path("missing") / "report.xml", "x");
  ASSERT_FALSE(no_parent.ok());
  EXPECT_EQ(no_parent.error().kind(), ErrorKind::NotFound);
  EXPECT_EQ(entries(), 1u);
}

TEST_F(AtomicFileTest, TouchCreatesAMissingFileAndKeepsAnExistingOne) {
  const fs::path file = path("status");
  ASSERT_TRUE(touch_file(file).ok());
  EXPECT_TRUE(fs::exists(file));
  ASSERT_TRUE(replace_file_atomically(file, "kept").ok());
  ASSERT_TRUE(touch_file(file).ok());
  EXPECT_EQ(read(file), "kept");
  EXPECT_FALSE(touch_file(path("missing") / "status").ok());
}

}  // namespace
}  // namespace platform
