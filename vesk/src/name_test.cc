#include "name.h"

#include <string>

#include <gtest/gtest.h>

namespace vesk {
namespace {

TEST(NameTest, AcceptsShortPlainNamesThatBeginWithALetterOrADigit) {
  for (std::string_view name : {"a", "testid", "Z9", "7", "a.b", "a..", "a-", "x-y_z.1"}) {
    EXPECT_TRUE(is_valid_name(name)) << name;
  }
  EXPECT_TRUE(is_valid_name(std::string(64, 'n')));
}

// What an older vesk stored stays readable: plain names may begin with
// anything plain, but no new name may look like an option.
TEST(NameTest, NewNamesNeverBeginLikeAnOption) {
  for (std::string_view name : {"--all", "--", "-h", "-", ".hidden", "..a", "_-."}) {
    EXPECT_FALSE(is_valid_name(name)) << name;
    EXPECT_TRUE(is_plain_name(name)) << name;
  }
}

TEST(NameTest, RefusesAnythingThatIsNotOnePlainComponent) {
  const std::string names[] = {
      "",
      ".",
      "..",
      "../x",
      "a/b",
      "/etc",
      "a\\b",
      "x y",
      "x\ny",
      "ümlaut",
      "tab\t",
      "a:b",
      "*",
      "~",
      "$HOME",
      std::string("x\0y", 3),
      std::string(65, 'n'),
  };
  for (const auto& name : names) {
    EXPECT_FALSE(is_valid_name(name)) << quote_text(name);
  }
}

TEST(NameTest, QuotedEscapesEverythingButPrintableAscii) {
  EXPECT_EQ(quote_text("ok-1"), "'ok-1'");
  EXPECT_EQ(quote_text(std::string("a\0b\n'\\\xc3", 7)), "'a\\x00b\\x0a\\x27\\x5c\\xc3'");
}

}  // namespace
}  // namespace vesk
