#include "platform/atomic_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/temp_dir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ReplaceFileAtomically, ReplacesTheWholeContentAndLeavesNoTemporaryFile) {
  auto dir = TempDir::create();
  ASSERT_TRUE(dir.ok());
  const fs::path file = dir.value().path() / "report.xml";
  ASSERT_TRUE(replace_file_atomically(file, "a longer first document").ok());
  EXPECT_EQ(read(file), "a longer first document");
  ASSERT_TRUE(replace_file_atomically(file, "second").ok());
  EXPECT_EQ(read(file), "second");
  ASSERT_TRUE(replace_file_atomically(file, "").ok());
  EXPECT_EQ(read(file), "");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.value().path()), fs::directory_iterator()), 1);
}

TEST(ReplaceFileAtomically, FailsWithoutTouchingAnythingWhenTheDirectoryIsMissing) {
  auto dir = TempDir::create();
  ASSERT_TRUE(dir.ok());
  const auto result = replace_file_atomically(dir.value().path() / "missing" / "report.xml", "x");
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().kind(), ErrorKind::NotFound);
  EXPECT_TRUE(fs::is_empty(dir.value().path()));
}

TEST(TouchFile, CreatesAMissingFileAndKeepsAnExistingOne) {
  auto dir = TempDir::create();
  ASSERT_TRUE(dir.ok());
  const fs::path file = dir.value().path() / "status";
  ASSERT_TRUE(touch_file(file).ok());
  EXPECT_TRUE(fs::exists(file));
  ASSERT_TRUE(replace_file_atomically(file, "kept").ok());
  ASSERT_TRUE(touch_file(file).ok());
  EXPECT_EQ(read(file), "kept");
  EXPECT_FALSE(touch_file(dir.value().path() / "missing" / "status").ok());
}

}  // namespace
}  // namespace platform
