// The golden exit-code parser against a reference that works on the
// digits as text: after trimming, an optional sign and one or more ASCII
// digits within the signed 32-bit range give their value. Otherwise the
// first problem from the left decides: a character that is not a digit, or
// the first prefix of digits whose value is out of range.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "fuzz_check.h"
#include "golden_runner/golden/exit_code.h"
#include "golden_runner/runner/text.h"

namespace {

using golden::ParseIntErrorKind;

// Whether the digits (no sign) stand for a number above `limit`.
bool above(std::string_view digits, std::string_view limit) {
  const auto first = digits.find_first_not_of('0');
  digits = first == std::string_view::npos ? std::string_view() : digits.substr(first);
  if (digits.size() != limit.size()) return digits.size() > limit.size();
  return digits > limit;
}

std::variant<std::int32_t, ParseIntErrorKind> reference(std::string_view text) {
  if (text.empty()) return ParseIntErrorKind::Empty;
  const bool negative = text.front() == '-';
  if (text.front() == '+' || text.front() == '-') text.remove_prefix(1);
  if (text.empty()) return ParseIntErrorKind::InvalidDigit;
  const std::string_view limit = negative ? "2147483648" : "2147483647";
  for (std::size_t length = 1; length <= text.size(); ++length) {
    const char c = text[length - 1];
    if (c < '0' || c > '9') return ParseIntErrorKind::InvalidDigit;
    if (above(text.substr(0, length), limit)) {
      return negative ? ParseIntErrorKind::NegOverflow : ParseIntErrorKind::PosOverflow;
    }
  }
  const long long value = std::stoll(std::string(text));
  return static_cast<std::int32_t>(negative ? -value : value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // The parser is only ever given text that was read as valid UTF-8.
  if (!runner::is_valid_utf8(text)) return 0;
  const std::string_view trimmed = golden::trim_white_space(text);
  fuzz::require(text.find(trimmed) != std::string_view::npos, "trimming keeps an inner part");
  fuzz::require(trimmed.empty() || golden::trim_white_space(trimmed) == trimmed,
                "trimming twice changes nothing");
  fuzz::require(golden::parse_exit_code(text) == reference(trimmed),
                "the parser agrees with the reference");
  return 0;
}
