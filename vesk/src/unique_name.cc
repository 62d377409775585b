/*
 * Joins the process id to a 64-bit token from two random draws, zero-padded to 16 digits.
 */
#include "unique_name.h"

#include <cstdint>
#include <random>

#include <fmt/format.h>

#include "durable_file.h"

namespace vesk {

std::string unique_suffix() {
  std::random_device device;
  std::uint64_t token = (std::uint64_t{device()} << 32) ^ device();
  return fmt::format("{}-{:016x}", process_id(), token);
}

}  // namespace vesk
