// The JSON string writer: its output is always one JSON string, and a real
// parser reads valid UTF-8 back unchanged.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "fuzz_check.h"
#include "golden_runner/runner/json_string.h"
#include "golden_runner/runner/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string written = runner::json_string(input);
  const auto parsed = nlohmann::json::parse(written, nullptr, /*allow_exceptions=*/false);
  fuzz::require(parsed.is_string(), "the output parses as one JSON string");
  if (runner::is_valid_utf8(input)) {
    fuzz::require(parsed.get<std::string>() == input, "valid UTF-8 reads back unchanged");
  } else {
    fuzz::require(parsed.get<std::string>() == runner::utf8_lossy(input),
                  "invalid UTF-8 reads back with replacement characters");
  }
  return 0;
}
