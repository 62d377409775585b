#include "golden_runner/golden/exit_code.h"

#include <algorithm>
#include <cstddef>
#include <limits>

#include "golden_runner/platform/utf8.h"
#include "golden_runner/runner/number_reader.h"

namespace golden {
namespace {

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

}  // namespace

std::string parse_int_error_debug(ParseIntErrorKind kind) {
  const char* name = "Empty";
  switch (kind) {
    case ParseIntErrorKind::Empty:
      name = "Empty";
      break;
    case ParseIntErrorKind::InvalidDigit:
      name = "InvalidDigit";
      break;
    case ParseIntErrorKind::PosOverflow:
      name = "PosOverflow";
      break;
    case ParseIntErrorKind::NegOverflow:
      name = "NegOverflow";
      break;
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
  const bool negative = text.front() == '-';
  if (negative || text.front() == '+') text.remove_prefix(1);
  // A sign alone is a digit that is missing; a second sign, one that is wrong.
  if (text.empty() || text.front() == '+') return ParseIntErrorKind::InvalidDigit;
  // Digits are taken from left to right: the first problem met decides the
  // error, so "99999999999x" overflows and "1x99999999999" has a bad digit.
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  const auto magnitude =
      runner::read_unsigned(text, static_cast<std::uint64_t>(negative ? kMax + 1 : kMax));
  if (const auto* error = std::get_if<runner::NumberError>(&magnitude)) {
    if (error->fault != runner::NumberError::Fault::too_large) {
      return ParseIntErrorKind::InvalidDigit;
    }
    return negative ? ParseIntErrorKind::NegOverflow : ParseIntErrorKind::PosOverflow;
  }
  const auto value = static_cast<std::int64_t>(std::get<std::uint64_t>(magnitude));
  return static_cast<std::int32_t>(negative ? -value : value);
}

std::variant<std::int32_t, ParseIntErrorKind> parse_exit_code(std::string_view text) {
  return parse_i32(trim_white_space(text));
}

}  // namespace golden
