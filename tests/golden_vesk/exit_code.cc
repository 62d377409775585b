/*
 * Reads an exit code from text as a signed 32-bit number, or says why it is not one.
 * parse_exit_code first trims Unicode white space at both ends, then hands the rest to parse_i32,
 * which takes an optional sign and ASCII digits. Trimming decodes whole UTF-8 sequences, so the
 * text must be valid UTF-8 before it comes here.
 */
#include "exit_code.h"

#include <cstddef>
#include <limits>

namespace golden_vesk {
namespace {

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

bool is_continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// The code point of the (valid) UTF-8 sequence text[begin, end).
char32_t decode(std::string_view text, std::size_t begin, std::size_t end) {
  // The lead byte gives its low bits, and each continuation byte adds six more. For E2 80 83 that
  // is 2, then 0x80, then 0x2003, an em space.
  const auto lead = static_cast<unsigned char>(text[begin]);
  const std::size_t length = end - begin;
  char32_t c = length == 1 ? lead
               : length == 2 ? (lead & 0x1Fu)
               : length == 3 ? (lead & 0x0Fu)
                             : (lead & 0x07u);
  for (std::size_t i = begin + 1; i < end; ++i) {
    c = (c << 6) | (static_cast<unsigned char>(text[i]) & 0x3Fu);
  }
  return c;
}

// Returns at least begin + 1, so the forward scan in trim_white_space moves on at every step.
std::size_t sequence_end(std::string_view text, std::size_t begin) {
  std::size_t end = begin + 1;
  while (end < text.size() && is_continuation(text[end])) ++end;
  return end;
}

}  // namespace

std::string parse_int_error_debug(ParseIntErrorKind kind) {
  const char* name = "Empty";
  switch (kind) {
    case ParseIntErrorKind::Empty: name = "Empty"; break;
    case ParseIntErrorKind::InvalidDigit: name = "InvalidDigit"; break;
    case ParseIntErrorKind::PosOverflow: name = "PosOverflow"; break;
    case ParseIntErrorKind::NegOverflow: name = "NegOverflow"; break;
  }
  return std::string("ParseIntError { kind: ") + name + " }";
}

// The result is a view into the caller's text and lives no longer than that text. When everything
// is white space the first loop reaches the end, the second does not run, and the view is empty.
std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const std::size_t end = sequence_end(text, begin);
    if (!is_white_space(decode(text, begin, end))) break;
    begin = end;
  }
  std::size_t end = text.size();
  while (end > begin) {
    // Steps back over continuation bytes to the lead byte, since a last byte such as 0x80 does not
    // tell by itself which character it ends.
    std::size_t start = end - 1;
    while (start > begin && is_continuation(text[start])) --start;
    if (!is_white_space(decode(text, start, end))) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

std::variant<std::int32_t, ParseIntErrorKind> parse_i32(std::string_view text) {
  if (text.empty()) return ParseIntErrorKind::Empty;
  bool negative = false;
  if (text.front() == '+' || text.front() == '-') {
    negative = text.front() == '-';
    text.remove_prefix(1);
    // A sign with no digits is a bad digit, not empty input.
    if (text.empty()) return ParseIntErrorKind::InvalidDigit;
  }
  // Digits are taken from left to right: the first problem met decides the
  // error, so "99999999999x" overflows and "1x99999999999" has a bad digit.
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
  // Wider than the result on purpose: the range is checked after each digit, so the value stays
  // below 2147483647 * 10 + 10 in size and cannot overflow 64 bits.
  std::int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return ParseIntErrorKind::InvalidDigit;
    const int digit = c - '0';
    // Negative numbers are built downwards, so "-2147483648" ends as -214748364 * 10 - 8, exactly
    // kMin, without passing through a positive value that is out of range.
    value = negative ? value * 10 - digit : value * 10 + digit;
    if (value > kMax) return ParseIntErrorKind::PosOverflow;
    if (value < kMin) return ParseIntErrorKind::NegOverflow;
  }
  return static_cast<std::int32_t>(value);
}

std::variant<std::int32_t, ParseIntErrorKind> parse_exit_code(std::string_view text) {
  return parse_i32(trim_white_space(text));
}

}  // namespace golden_vesk
