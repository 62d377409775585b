#include "writers/json_number.h"

#include <array>
#include <cassert>
#include <charconv>
#include <cmath>

namespace runner {

std::string shortest_decimal(double value) {
  assert(std::isfinite(value));
  if (value == 0) return "0";  // also for -0
  // Plain notation of the largest double has 309 digits before the point;
  // the smallest subnormal has about 330 after it.
  std::array<char, 400> buffer;
  const auto [end, error] =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
  assert(error == std::errc());
  return std::string(buffer.data(), end);
}

}  // namespace runner
