/*
 * Writes raw bytes to a temporary directory and checks that read_file_text refuses invalid UTF-8
 * and returns valid text unchanged.
 */
#include "text_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/file.h"
#include "platform/temp_dir.h"

namespace golden_vesk {
namespace {

class TextFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto created = platform::TempDir::create();
    ASSERT_TRUE(created.ok());
    dir_.emplace(std::move(created).value());
  }
  std::filesystem::path path(const char* name) const { return dir_->path() / name; }

  // Empty until SetUp fills it, so path must not be called earlier.
  std::optional<platform::TempDir> dir_;
};

TEST_F(TextFileTest, TextMustBeUtf8) {
  // The byte C3 opens a two-byte sequence, and the line feed cannot complete it.
  ASSERT_TRUE(platform::write_file(path("bad"), "0\xC3\n").ok());
  const auto bad = read_file_text(path("bad"));
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().text(), "stream did not contain valid UTF-8");

  ASSERT_TRUE(platform::write_file(path("good"), "\xC3\xA9").ok());
  EXPECT_EQ(read_file_text(path("good")).value(), "\xC3\xA9");
}

}  // namespace
}  // namespace golden_vesk
