/*
 * Checks, through real files in a temporary directory, that read_file_text refuses malformed UTF-8
 * with a fixed message and returns well-formed text unchanged.
 */
#include "golden_runner/golden/text_file.h"

#include <gtest/gtest.h>

#include "test_support/golden_files_fixture.h"

namespace golden {
namespace {

class TextFileTest : public test_support::GoldenFilesFixture {
 protected:
  TextFileTest() : GoldenFilesFixture("GOLDEN_TEXT_FILE_TEST_BLESS") {}
};

TEST_F(TextFileTest, TextMustBeUtf8) {
  // 0xC3 starts a two-byte sequence, but a line feed cannot continue it.
  write("bad", "0\xC3\n");
  const auto bad = read_file_text(files_.path("bad"));
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().text(), "stream did not contain valid UTF-8");

  // The same lead byte, completed by 0xA9, encodes U+00E9.
  write("good", "\xC3\xA9");
  EXPECT_EQ(read_file_text(files_.path("good")).value(), "\xC3\xA9");
}

}  // namespace
}  // namespace golden
