#pragma once

// JSON text values, for the json report and for any JSON a suite writes.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "golden_runner/runner/large_text.h"

namespace runner {

// `text` as a JSON string, quotes included. A quote, a backslash and the
// control characters U+0000..U+001F and U+007F are escaped (the short forms
// \b \t \n \f \r where JSON has them, else \u00xx in lowercase hex); every
// other character is kept. Bytes that are not valid UTF-8 become U+FFFD, so
// the result is always a valid JSON string.
std::string json_string(std::string_view text);

// The same, written to `sink` in pieces of about `piece_size` bytes of
// `text` each (a mebibyte by default): for texts too large to hold escaped
// beside the original.
void write_json_string(std::string_view text, const std::function<void(std::string_view)>& sink,
                       std::size_t piece_size = std::size_t{1} << 20);

// The same for a text that is written in pieces of its own (large_text.h).
void write_large_json_string(const LargeText& text,
                             const std::function<void(std::string_view)>& sink);

}  // namespace runner
