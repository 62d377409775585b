#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vesk {

inline constexpr std::size_t max_name_length = 64;

// Whether `name` may name a vesk, a sender or a session: 1 to 64 ASCII
// letters, digits, '.', '_' and '-', and neither "." nor "..". Such a name
// is always one plain path component, so it cannot lead out of the
// directory it is joined to.
bool is_valid_name(std::string_view name);

// `text` in single quotes for a message, every byte outside printable
// ASCII (and the quote and backslash) written as \xNN, so that no argument
// can garble the terminal or forge a line of output.
std::string quote_text(std::string_view text);

}  // namespace vesk
