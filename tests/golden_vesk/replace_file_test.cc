#include "atomic_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "file_io.h"
#include "platform/temp_dir.h"

namespace golden_vesk {
namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto created = platform::TempDir::create();
    ASSERT_TRUE(created.ok());
    dir_.emplace(std::move(created).value());
  }
  fs::path path(const char* name) const { return dir_->path() / name; }
  std::size_t entries() const {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(dir_->path()), fs::directory_iterator()));
  }

  std::optional<platform::TempDir> dir_;
};

TEST_F(AtomicFileTest, ReplacesOrCreatesTheFileAndLeavesNothingElse) {
  ASSERT_TRUE(replace_file(path("new"), "fresh\n").ok());
  EXPECT_EQ(read_file_bytes(path("new")).value(), "fresh\n");

  ASSERT_TRUE(write_file(path("old"), "old content that is longer\n").ok());
  const fs::perms kept = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                         fs::perms::owner_exec;
  fs::permissions(path("old"), kept);
  // Where the file system has no such permission bits (Windows), only the
  // content is checked.
  const bool has_permission_bits = fs::status(path("old")).permissions() == kept;
  ASSERT_TRUE(replace_file(path("old"), std::string("a\0b", 3)).ok());
  EXPECT_EQ(read_file_bytes(path("old")).value(), std::string("a\0b", 3));
  // The permissions of the file it replaced.
  if (has_permission_bits) {
    EXPECT_EQ(fs::status(path("old")).permissions(), kept);
  }
  EXPECT_EQ(entries(), 2u);
}

TEST_F(AtomicFileTest, AFailureLeavesTheTargetAsItWas) {
  // A directory cannot be replaced by a file: the rename fails after the
  // new content was written in full.
  fs::create_directory(path("dir"));
  const auto replaced = replace_file(path("dir"), "x");
  ASSERT_FALSE(replaced.ok());
  EXPECT_EQ(replaced.error().kind(), platform::ErrorKind::IsADirectory);
  EXPECT_TRUE(fs::is_directory(path("dir")));
  EXPECT_EQ(entries(), 1u);

  const auto no_parent = replace_file(path("missing/f"), "x");
  ASSERT_FALSE(no_parent.ok());
  EXPECT_EQ(no_parent.error().kind(), platform::ErrorKind::NotFound);
}

}  // namespace
}  // namespace golden_vesk
