#include <fmt/format.h>

#include "failure_hook.h"
#include "runner/test.h"

namespace runner {

void fail(std::string message, std::source_location where) {
  run_failure_hook(message, position_of(where));
  throw Failure(std::move(message), where);
}

void check(bool condition, std::string_view message, std::source_location where) {
  if (!condition) fail(std::string(message), where);
}

std::string equality_failure_text(std::string_view left, std::string_view right,
                                  std::optional<std::string_view> message) {
  std::string text = "assertion `left == right` failed";
  if (message) text += fmt::format(": {}", *message);
  return text + fmt::format("\n  left: {}\n right: {}", left, right);
}

std::string debug_value(std::int64_t value) { return fmt::format("{}", value); }

std::string debug_value(std::span<const std::uint8_t> bytes) {
  return fmt::format("[{}]", fmt::join(bytes, ", "));
}

void check_eq(std::int64_t left, std::int64_t right, std::optional<std::string_view> message,
              std::source_location where) {
  if (left != right) {
    fail(equality_failure_text(debug_value(left), debug_value(right), message), where);
  }
}

void check_eq_bytes(std::span<const std::uint8_t> left, std::span<const std::uint8_t> right,
                    std::optional<std::string_view> message, std::source_location where) {
  if (!std::equal(left.begin(), left.end(), right.begin(), right.end())) {
    fail(equality_failure_text(debug_value(left), debug_value(right), message), where);
  }
}

void fail_with_error(std::string_view error_debug, std::source_location where) {
  fail(fmt::format("called `Result::unwrap()` on an `Err` value: {}", error_debug), where);
}

}  // namespace runner
