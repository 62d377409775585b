/*
 * Tests write_file and read_file together on real files. Each test gets a fresh temporary
 * directory from the fixture, so names such as "f" never meet between tests.
 */
#include "golden_runner/platform/file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "golden_runner/platform/temp_dir.h"

namespace platform {
namespace {

class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto created = TempDir::create();
    // A fatal failure here keeps the test's body from running, so path() never uses an empty dir_.
    ASSERT_TRUE(created.ok());
    dir_.emplace(std::move(created).value());
  }
  std::filesystem::path path(const char* name) const { return dir_->path() / name; }

  // Optional because the directory is made in SetUp, after the fixture is constructed.
  std::optional<TempDir> dir_;
};

TEST_F(FileTest, WrittenBytesReadBackUnchanged) {
  // The length is given because the content has a zero byte, where a plain literal would end. \r\n
  // and 0xFF would show a text mode or a conversion.
  const std::string content("a\r\nb\0c\xFF", 7);
  ASSERT_TRUE(write_file(path("f"), content).ok());
  const auto read = read_file(path("f"));
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read.value(), content);

  // Writing again empties the file first.
  ASSERT_TRUE(write_file(path("f"), "x").ok());
  EXPECT_EQ(read_file(path("f")).value(), "x");
}

TEST_F(FileTest, ErrorsCarryTheSystemsText) {
  const auto missing = read_file(path("missing"));
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().text(), "No such file or directory (os error 2)");

  const auto directory = read_file(dir_->path());
  ASSERT_FALSE(directory.ok());
  EXPECT_EQ(directory.error().text(), "Is a directory (os error 21)");

  // write_file does not create the missing parent directory.
  const auto no_parent = write_file(path("missing/f"), "x");
  ASSERT_FALSE(no_parent.ok());
  EXPECT_EQ(no_parent.error().kind(), ErrorKind::NotFound);
}

}  // namespace
}  // namespace platform
