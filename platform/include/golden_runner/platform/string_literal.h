#pragma once

// Text quoted for a message as a string literal. Part of the platform's
// text objects, which the tool under test compiles in: no fmt here.

#include <string>
#include <string_view>

namespace platform {

// Quotes and escapes a text as a string literal: "a\"b\\c\n". Control
// characters become \u{1b}; bytes that are not UTF-8 become \xFF.
std::string quote_literal(std::string_view text);

// The escape that names one code point by its number: \u{d800}.
std::string code_point_escape(char32_t code_point);

}  // namespace platform
