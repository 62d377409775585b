/*
 * Checks quoting against a table of plain, escaped, control and malformed inputs.
 */
#include "golden_runner/platform/string_literal.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(StringLiteral, QuotesAndEscapesLikeAStringLiteral) {
  struct Case {
    // A view carries its own length, which the case with an embedded NUL needs: built from the
    // bare literal, it would end after "nul" and the escape would go untested.
    std::string_view text;
    std::string_view quoted;
  } cases[] = {
      {"", R"("")"},
      {"plain text", R"("plain text")"},
      {R"(a"b\c)", R"("a\"b\\c")"},
      {"tab\there\r\n", R"("tab\there\r\n")"},
      {std::string_view("nul\0!", 5), R"("nul\0!")"},
      {"esc\x1b del\x7f", R"("esc\u{1b} del\u{7f}")"},
      {"caf\xC3\xA9 \xF0\x9F\x98\x80", "\"caf\xC3\xA9 \xF0\x9F\x98\x80\""},  // kept as is
      {"\xC2\x85", R"("\u{85}")"},                                           // C1 control
      {"bad\xFF\xC3", R"("bad\xFF\xC3")"},                                   // not UTF-8
      {"\xED\xA0\x80", R"("\xED\xA0\x80")"},                                 // surrogate
      {"'single'", R"("'single'")"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(quote_literal(c.text), c.quoted);
  }
}

}  // namespace
}  // namespace platform
