#pragma once

// Names of the generated trivial tests, shared by every bench program so
// that each one pays for the same strings.

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace bench {

// "trivial_0000000", "trivial_0000001", ...: fixed width, so that they sort
// in the order they were made.
inline std::vector<std::string> test_names(std::size_t count) {
  std::vector<std::string> names;
  names.reserve(count);
  for (std::size_t index = 0; index < count; ++index) {
    std::string digits = std::to_string(index);
    names.push_back("trivial_" + std::string(7 - std::min<std::size_t>(7, digits.size()), '0') +
                    digits);
  }
  return names;
}

}  // namespace bench
