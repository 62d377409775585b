#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace runner {

// The bytes read as UTF-8, every invalid sequence replaced by U+FFFD (one
// replacement per maximal invalid subpart, as the Unicode standard
// recommends).
std::string utf8_lossy(std::string_view bytes);

// Whether the bytes are valid UTF-8.
bool is_valid_utf8(std::string_view bytes);

// The first line of a message that is not blank, without its line break,
// cut to at most `limit` bytes (and then ending in "...") at a character's
// start: what a one-line summary of a failure shows.
std::string first_line(std::string_view message, std::size_t limit = 1024);

// The lines of `bytes`, each with its line feed; the last one may have
// none. An empty text has no lines.
std::vector<std::string_view> lines_with_ends(std::string_view bytes);

}  // namespace runner
