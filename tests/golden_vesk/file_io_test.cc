/*
 * Checks the whole-file helpers against a real temporary directory: bytes survive a round trip,
 * failures carry the system's error, and text reads refuse invalid UTF-8. Files are made with
 * write_file itself, so a fault there can also show up in the read tests.
 */
#include "file_io.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/temp_dir.h"

namespace golden_vesk {
namespace {

// GoogleTest builds a new fixture object for each test, so no test sees another's files. The
// directory sits in an optional because it is only made in SetUp, where a failure can be asserted;
// path() needs it filled.
class FileIoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto created = platform::TempDir::create();
    ASSERT_TRUE(created.ok());
    dir_.emplace(std::move(created).value());
  }
  std::filesystem::path path(const char* name) const { return dir_->path() / name; }

  std::optional<platform::TempDir> dir_;
};

TEST_F(FileIoTest, WrittenBytesReadBackUnchanged) {
  // The length is given because the text holds a NUL, which would otherwise cut it to four bytes.
  // The \r\n would expose newline translation, and \xFF is not valid UTF-8.
  const std::string content("a\r\nb\0c\xFF", 7);
  ASSERT_TRUE(write_file(path("f"), content).ok());
  const auto read = read_file_bytes(path("f"));
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read.value(), content);

  // Writing again empties the file first.
  ASSERT_TRUE(write_file(path("f"), "x").ok());
  EXPECT_EQ(read_file_bytes(path("f")).value(), "x");
}

TEST_F(FileIoTest, ErrorsCarryTheSystemsText) {
  const auto missing = read_file_bytes(path("missing"));
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().text(), "No such file or directory (os error 2)");

  const auto directory = read_file_bytes(dir_->path());
  ASSERT_FALSE(directory.ok());
  EXPECT_EQ(directory.error().text(), "Is a directory (os error 21)");

  // The parent directory does not exist, and write_file does not create it.
  const auto no_parent = write_file(path("missing/f"), "x");
  ASSERT_FALSE(no_parent.ok());
  EXPECT_EQ(no_parent.error().kind(), platform::ErrorKind::NotFound);
}

TEST_F(FileIoTest, TextMustBeUtf8) {
  // C3 opens a two-byte sequence, but a newline follows instead of a continuation byte.
  ASSERT_TRUE(write_file(path("bad"), "0\xC3\n").ok());
  const auto bad = read_file_text(path("bad"));
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().text(), "stream did not contain valid UTF-8");

  ASSERT_TRUE(write_file(path("good"), "\xC3\xA9").ok());
  EXPECT_EQ(read_file_text(path("good")).value(), "\xC3\xA9");
}

}  // namespace
}  // namespace golden_vesk
