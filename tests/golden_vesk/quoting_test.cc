/*
 * Compares the results of shell_word with exact strings, for paths that need no quoting and for
 * text that does.
 */
#include "quoting.h"

#include <gtest/gtest.h>

#include <string>

namespace golden_vesk {
namespace {

TEST(ShellWord, OrdinaryPathsStayAsTheyAre) {
  for (const std::string path :
       {"/src/proj/target/debug/vesk", "D:/src/proj/vesk.exe", "rel/a-b_c+d,e@f%g.h"}) {
    EXPECT_EQ(shell_word(path), path);
  }
}

// Without the C++ escapes, the word expected for /it's/vesk is '/it'\''s/vesk'. Bytes outside
// ASCII are quoted too, but pass through unaltered.
TEST(ShellWord, AnythingElseIsSingleQuoted) {
  const struct {
    std::string text;
    std::string word;
  } cases[] = {
      {"/a b/vesk", "'/a b/vesk'"},
      {"/it's/vesk", "'/it'\\''s/vesk'"},
      {"/x;rm -rf y/vesk", "'/x;rm -rf y/vesk'"},
      {"/$(id)/`id`/vesk", "'/$(id)/`id`/vesk'"},
      {"/a\"b\\c/vesk", "'/a\"b\\c/vesk'"},
      {"~/vesk", "'~/vesk'"},
      {"/caf\xC3\xA9/vesk", "'/caf\xC3\xA9/vesk'"},
      {"", "''"},
  };
  for (const auto& c : cases) EXPECT_EQ(shell_word(c.text), c.word) << c.text;
}

}  // namespace
}  // namespace golden_vesk
