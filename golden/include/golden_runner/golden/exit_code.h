#pragma once

// The golden exit-code format: a signed 32-bit decimal number, surrounded by
// any amount of Unicode white space.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace golden {

enum class ParseIntErrorKind { Empty, InvalidDigit, PosOverflow, NegOverflow };

// The diagnostic rendering of a parse error: "ParseIntError { kind: Empty }".
std::string parse_int_error_debug(ParseIntErrorKind kind);

// `text` without the characters of the White_Space property at either end.
// `text` must be valid UTF-8.
std::string_view trim_white_space(std::string_view text);

// An optional '+' or '-' followed by one or more ASCII digits (leading zeros
// allowed), within the signed 32-bit range. Nothing else is accepted.
std::variant<std::int32_t, ParseIntErrorKind> parse_i32(std::string_view text);

// The content of an exit-code file (valid UTF-8): trimmed, then parsed.
std::variant<std::int32_t, ParseIntErrorKind> parse_exit_code(std::string_view text);

}  // namespace golden
