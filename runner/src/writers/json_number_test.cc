/*
 * Checks the text made from a double in two ways: against fixed expected strings, and by reading
 * it back with two independent parsers.
 */
#include "writers/json_number.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

namespace runner {
namespace {

// 0.1 + 0.2 is not the double nearest to 0.3, so it needs 17 digits to read back, while 0.1 needs
// one.
TEST(ShortestDecimal, PlainShortestAndWholeWithoutFraction) {
  const struct {
    double value;
    const char* expected;
  } cases[] = {
      {0.0, "0"},
      {-0.0, "0"},
      {1.0, "1"},
      {60.0, "60"},
      {0.5, "0.5"},
      {0.1, "0.1"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1.0 / 3.0, "0.3333333333333333"},
      {1e-9, "0.000000001"},
      {1.5e-7, "0.00000015"},
      {1e21, "1000000000000000000000"},
      {123456.789, "123456.789"},
  };
  for (const auto& c : cases) EXPECT_EQ(shortest_decimal(c.value), c.expected) << c.value;
}

// The smallest and largest doubles give very long texts. The last literal, 2^53 + 1, has no double
// of its own and is already rounded when stored.
TEST(ShortestDecimal, ReadsBackAsTheSameDouble) {
  const double values[] = {std::numeric_limits<double>::denorm_min(),
                           std::numeric_limits<double>::min(),
                           std::numeric_limits<double>::max(),
                           2.0 / 3.0,
                           1234.5678e-3,
                           9007199254740993.0};
  for (const double value : values) {
    const std::string text = shortest_decimal(value);
    EXPECT_EQ(text.find_first_of("eE"), std::string::npos) << text;
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), value) << text;
    EXPECT_EQ(nlohmann::json::parse(text).get<double>(), value) << text;
  }
}

}  // namespace
}  // namespace runner
