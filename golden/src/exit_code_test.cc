#include "golden_runner/golden/exit_code.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace golden {
namespace {

struct ParseCase {
  std::string text;
  std::string expected;  // the number, or the error's diagnostic rendering
};

std::string rendered(const std::variant<std::int32_t, ParseIntErrorKind>& parsed) {
  if (const auto* kind = std::get_if<ParseIntErrorKind>(&parsed))
    return parse_int_error_debug(*kind);
  return std::to_string(std::get<std::int32_t>(parsed));
}

TEST(ParseExitCode, Table) {
  const std::string empty = "ParseIntError { kind: Empty }";
  const std::string invalid = "ParseIntError { kind: InvalidDigit }";
  const std::string pos_overflow = "ParseIntError { kind: PosOverflow }";
  const std::string neg_overflow = "ParseIntError { kind: NegOverflow }";
  const ParseCase cases[] = {
      {"0\n", "0"},
      {" -1 \r\n", "-1"},
      {"+7", "7"},
      {"007", "7"},
      {"-0", "0"},
      {"2147483647", "2147483647"},
      {"-2147483648", "-2147483648"},
      {"\t\v\f 3 \n", "3"},
      // Unicode white space beyond ASCII: NEL, NBSP, EM SPACE, IDEOGRAPHIC SPACE.
      {"\xC2\x85\xC2\xA0"
       "5\xE2\x80\x83\xE3\x80\x80",
       "5"},
      {"", empty},
      {"  ", empty},
      {"\r\n\xE2\x80\xA8", empty},
      {"1.0", invalid},
      {"0x1", invalid},
      {"1 2", invalid},
      {"1_000", invalid},
      {"-", invalid},
      {"+", invalid},
      {"+-1", invalid},
      {"\xEF\xBB\xBF"
       "0",
       invalid},  // a byte-order mark is not white space
      {"\xE2\x80\x8B"
       "0",
       invalid},              // nor is a zero-width space
      {"\xD9\xA3", invalid},  // only ASCII digits count
      {"2147483648", pos_overflow},
      {"99999999999x", pos_overflow},  // read left to right: overflow comes first
      {"1x99999999999", invalid},
      {"-2147483649", neg_overflow},
      {"00000000000000000000001", "1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rendered(parse_exit_code(c.text)), c.expected) << "text: \"" << c.text << "\"";
  }
}

TEST(TrimWhiteSpace, KeepsInnerTextAndMultiByteNeighbours) {
  EXPECT_EQ(trim_white_space(" a b "), "a b");
  // A non-space character whose last byte looks like part of a space stays.
  EXPECT_EQ(trim_white_space("\xC3\xA9\xE2\x80\x80"), "\xC3\xA9");
  EXPECT_EQ(trim_white_space("\xE2\x80\x80\xE2\x80\x8A"), "");
}

}  // namespace
}  // namespace golden
