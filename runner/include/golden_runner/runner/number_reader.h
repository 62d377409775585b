#pragma once

// Unsigned decimal numbers, as the command line and the runner's settings
// write them, with the reasons that the option messages quote. Every number
// the runner reads goes through here, and so do the digits of the suite's
// golden exit codes.

#include <cstdint>
#include <limits>
#include <string_view>
#include <variant>

namespace runner {

struct NumberError {
  enum class Fault { empty, invalid_digit, too_large };
  Fault fault;
  std::string_view reason;  // e.g. "invalid digit found in string"
};

// Reads `text` as an unsigned decimal number no greater than `max`; a single
// leading '+' is accepted. Digits are read from the left, so the first fault
// met decides the reason.
std::variant<std::uint64_t, NumberError> read_unsigned(
    std::string_view text, std::uint64_t max = std::numeric_limits<std::uint64_t>::max());

}  // namespace runner
