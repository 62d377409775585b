#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vesk {

inline constexpr std::size_t max_name_length = 64;

// Whether `name` is one plain path component that cannot lead out of the
// directory it is joined to: 1 to 64 ASCII letters, digits, '.', '_' and
// '-', and neither "." nor "..". What is found on disk is read by this rule.
bool is_plain_name(std::string_view name);

// Whether `name` may name a new vesk, sender or session: a plain name that
// begins with a letter or a digit, so that an option ("--all", "--", "-h")
// can never be taken for a name.
bool is_valid_name(std::string_view name);

// `text` in single quotes for a message, every byte outside printable
// ASCII (and the quote and backslash) written as \xNN, so that no argument
// can garble the terminal or forge a line of output.
std::string quote_text(std::string_view text);

}  // namespace vesk
