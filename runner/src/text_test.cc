/*
 * Checks the replacement of invalid UTF-8 and the choice and cutting of a message's first line.
 * Both tests walk a table of inputs and expected texts and print the input when one fails.
 */
#include "golden_runner/runner/text.h"

#include <gtest/gtest.h>

namespace runner {
namespace {

TEST(Utf8Lossy, KeepsValidTextAndReplacesEachMaximalInvalidSubpart) {
  struct Case {
    std::string bytes;
    std::string expected;
  } cases[] = {
      {"plain", "plain"},
      {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
      {"a\xFF"
       "b",
       "a\xEF\xBF\xBD"
       "b"},
      {"\xE2\x82", "\xEF\xBF\xBD"},  // truncated sequence: one replacement
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate: not valid
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // overlong
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf8_lossy(c.bytes), c.expected) << c.bytes;
    // Input is valid exactly when nothing was replaced, so the same table checks is_valid_utf8
    // too.
    EXPECT_EQ(is_valid_utf8(c.bytes), c.bytes == c.expected) << c.bytes;
  }
}

// A line that holds only spaces before its \r\n counts as blank. Ten letters at limit 8 keep five
// and the three dots.
TEST(FirstLine, IsTheFirstLineWithTextCutAtACharacter) {
  struct Case {
    std::string message;
    std::size_t limit;
    std::string expected;
  } cases[] = {
      {"assertion failed: exit code\n  left: 1\n right: 0", 1024, "assertion failed: exit code"},
      {"\n  \r\nsecond\r\nthird", 1024, "second"},
      {"only line", 1024, "only line"},
      {"", 1024, ""},
      {"\n\n", 1024, ""},
      {"abcdefghij", 8, "abcde..."},
      // The cut would split the two-byte \xC3\xA9: it goes before it.
      {"abcd\xC3\xA9"
       "fgh",
       8, "abcd..."},
  };
  for (const auto& c : cases) EXPECT_EQ(first_line(c.message, c.limit), c.expected) << c.message;
}

}  // namespace
}  // namespace runner
