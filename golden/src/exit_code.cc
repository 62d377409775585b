#include "golden/exit_code.h"

#include <algorithm>
#include <cstddef>
#include <limits>

#include "platform/utf8.h"

namespace golden {
namespace {

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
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

std::string_view trim_white_space(std::string_view text) {
  // From the first character that is not white space to the end of the last.
  std::size_t begin = text.size();
  std::size_t end = 0;
  for (std::size_t at = 0; at < text.size();) {
    const platform::utf8::Sequence sequence = platform::utf8::decode(text, at);
    if (!sequence.valid || !is_white_space(sequence.code_point)) {
      begin = std::min(begin, at);
      end = at + sequence.length;
    }
    at += sequence.length;
  }
  return begin < end ? text.substr(begin, end - begin) : std::string_view();
}

std::variant<std::int32_t, ParseIntErrorKind> parse_i32(std::string_view text) {
  if (text.empty()) return ParseIntErrorKind::Empty;
  bool negative = false;
  if (text.front() == '+' || text.front() == '-') {
    negative = text.front() == '-';
    text.remove_prefix(1);
    if (text.empty()) return ParseIntErrorKind::InvalidDigit;
  }
  // Digits are taken from left to right: the first problem met decides the
  // error, so "99999999999x" overflows and "1x99999999999" has a bad digit.
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
  std::int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return ParseIntErrorKind::InvalidDigit;
    const int digit = c - '0';
    value = negative ? value * 10 - digit : value * 10 + digit;
    if (value > kMax) return ParseIntErrorKind::PosOverflow;
    if (value < kMin) return ParseIntErrorKind::NegOverflow;
  }
  return static_cast<std::int32_t>(value);
}

std::variant<std::int32_t, ParseIntErrorKind> parse_exit_code(std::string_view text) {
  return parse_i32(trim_white_space(text));
}

}  // namespace golden
