/*
 * Checks JSON strings by their exact escaped form and by parsing them back with nlohmann::json.
 * Valid text must come back unchanged, and invalid UTF-8 must come back with replacement
 * characters.
 */
#include "golden_runner/runner/json_string.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

namespace runner {
namespace {

// Strings, not char pointers, because one input holds a zero byte, where a pointer's text would
// end.
struct EscapeCase {
  std::string input;
  std::string expected;
};

TEST(JsonString, EscapesQuotesBackslashesAndControlCharacters) {
  const EscapeCase cases[] = {
      {"", R"("")"},
      {"plain text", R"("plain text")"},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"C:\\dir\\", R"("C:\\dir\\")"},
      {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
      {std::string("\0", 1), R"("\u0000")"},
      {"\x1b[31m", R"("\u001b[31m")"},
      {"\x01\x0b\x1f", R"("\u0001\u000b\u001f")"},
      {"\x7f", R"("\u007f")"},
      {"/ slash and ' quote stay", R"("/ slash and ' quote stay")"},
      {"caf\xc3\xa9 \xe2\x9c\x93 \xf0\x9f\x98\x80",
       "\"caf\xc3\xa9 \xe2\x9c\x93 \xf0\x9f\x98\x80\""},
      {"bad \xff byte", "\"bad \xef\xbf\xbd byte\""},
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(json_string(input), expected) << "input: " << testing::PrintToString(input);
  }
}

TEST(JsonString, ParsesBackToTheInput) {
  // Covers 0x00 to 0x7f, so each control character, the quote and the backslash make the round
  // trip.
  std::string every_ascii;
  for (int c = 0; c < 0x80; ++c) every_ascii += static_cast<char>(c);
  const std::string inputs[] = {
      every_ascii,
      "line one\r\nline two\n\ttabbed \"quoted\" \\back\\",
      "\xce\xb1\xce\xb2\xce\xb3 \xf0\x9f\x98\x80 \xef\xbf\xbd",
  };
  for (const std::string& input : inputs) {
    const std::string quoted = json_string(input);
    EXPECT_EQ(nlohmann::json::parse(quoted).get<std::string>(), input) << quoted;
  }
}

TEST(JsonString, InvalidUtf8StillParses) {
  // The lone \xc3 gives one replacement and leaves the "(" alone, the three surrogate bytes give
  // one each, and the truncated sequence at the end gives one.
  const std::string quoted = json_string("a\xc3(b\xed\xa0\x80 c\xf0\x9f");
  EXPECT_EQ(nlohmann::json::parse(quoted).get<std::string>(),
            "a\xef\xbf\xbd(b\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd c\xef\xbf\xbd");
}

}  // namespace
}  // namespace runner
