#pragma once

#include <string>
#include <string_view>

namespace runner {

// The bytes read as UTF-8, every invalid sequence replaced by U+FFFD (one
// replacement per maximal invalid subpart, as the Unicode standard
// recommends).
std::string utf8_lossy(std::string_view bytes);

// Whether the bytes are valid UTF-8.
bool is_valid_utf8(std::string_view bytes);

}  // namespace runner
