/*
 * Reads decimal text digit by digit into a number up to `max`, allowing one leading plus sign and
 * returning the first problem found.
 */
#include "golden_runner/runner/number_reader.h"

namespace runner {

std::variant<std::uint64_t, NumberError> read_unsigned(std::string_view text, std::uint64_t max) {
  using enum NumberError::Fault;
  if (text.empty()) return NumberError{empty, "cannot parse integer from empty string"};
  if (text.front() == '+') text.remove_prefix(1);
  // A sign alone is a digit that is missing, not an empty string.
  if (text.empty()) return NumberError{invalid_digit, "invalid digit found in string"};
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return NumberError{invalid_digit, "invalid digit found in string"};
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Checked before multiplying, which could wrap. With max 255 and value 25, digit 5 passes
    // because (255 - 5) / 10 is 25; digit 6 gives 24 and is refused.
    if (value > (max - digit) / 10) {
      return NumberError{too_large, "number too large to fit in target type"};
    }
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace runner
