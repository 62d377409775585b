#include "random_name.h"

#include <random>
#include <string_view>

namespace platform {

std::string random_name_characters(std::size_t count) {
  static constexpr std::string_view kCharacters =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  // One generator per thread: no lock, and seeded once from the system.
  thread_local std::mt19937_64 generator{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, kCharacters.size() - 1);
  std::string name;
  name.reserve(count);
  for (std::size_t i = 0; i < count; ++i) name += kCharacters[pick(generator)];
  return name;
}

}  // namespace platform
