#include "exit_code.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace golden_vesk {
namespace {

struct ParseCase {
  std::string text;
  std::variant<std::int32_t, ParseIntErrorKind> expected;
};

TEST(ParseExitCode, Table) {
  using K = ParseIntErrorKind;
  const ParseCase cases[] = {
      {"0\n", 0},
      {" -1 \r\n", -1},
      {"+7", 7},
      {"007", 7},
      {"-0", 0},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"\t\v\f 3 \n", 3},
      // Unicode white space beyond ASCII: NEL, NBSP, EM SPACE, IDEOGRAPHIC SPACE.
      {"\xC2\x85\xC2\xA0" "5\xE2\x80\x83\xE3\x80\x80", 5},
      {"", K::Empty},
      {"  ", K::Empty},
      {"\r\n\xE2\x80\xA8", K::Empty},
      {"1.0", K::InvalidDigit},
      {"0x1", K::InvalidDigit},
      {"1 2", K::InvalidDigit},
      {"1_000", K::InvalidDigit},
      {"-", K::InvalidDigit},
      {"+", K::InvalidDigit},
      {"+-1", K::InvalidDigit},
      {"\xEF\xBB\xBF" "0", K::InvalidDigit},  // a byte-order mark is not white space
      {"\xE2\x80\x8B" "0", K::InvalidDigit},  // nor is a zero-width space
      {"\xD9\xA3", K::InvalidDigit},          // only ASCII digits count
      {"2147483648", K::PosOverflow},
      {"99999999999x", K::PosOverflow},  // read left to right: overflow comes first
      {"1x99999999999", K::InvalidDigit},
      {"-2147483649", K::NegOverflow},
      {"00000000000000000000001", 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_exit_code(c.text), c.expected) << "text: \"" << c.text << "\"";
  }
}

TEST(ParseExitCode, ErrorRenderingNamesTheReason) {
  EXPECT_EQ(parse_int_error_debug(ParseIntErrorKind::Empty), "ParseIntError { kind: Empty }");
  EXPECT_EQ(parse_int_error_debug(ParseIntErrorKind::InvalidDigit),
            "ParseIntError { kind: InvalidDigit }");
  EXPECT_EQ(parse_int_error_debug(ParseIntErrorKind::PosOverflow),
            "ParseIntError { kind: PosOverflow }");
  EXPECT_EQ(parse_int_error_debug(ParseIntErrorKind::NegOverflow),
            "ParseIntError { kind: NegOverflow }");
}

TEST(TrimWhiteSpace, KeepsInnerTextAndMultiByteNeighbours) {
  EXPECT_EQ(trim_white_space(" a b "), "a b");
  // A non-space character whose last byte looks like part of a space stays.
  EXPECT_EQ(trim_white_space("\xC3\xA9\xE2\x80\x80"), "\xC3\xA9");
  EXPECT_EQ(trim_white_space("\xE2\x80\x80\xE2\x80\x8A"), "");
}

}  // namespace
}  // namespace golden_vesk
