#pragma once

// JSON numbers for times.

#include <string>

namespace runner {

// The shortest decimal that reads back as the same double, in plain
// notation (never an exponent), without a fraction when the value is
// whole; zero is "0". `value` must be finite.
std::string shortest_decimal(double value);

}  // namespace runner
