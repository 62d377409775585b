#pragma once

// Making a path safe to put into a shell script. An ordinary path comes
// back unchanged.

#include <string>
#include <string_view>

namespace golden_vesk {

// `text` as one shell word: unchanged when it holds only characters that no
// shell treats specially (letters, digits and _ . / + - , : @ %), otherwise
// in single quotes, with each ' written as '\''.
std::string shell_word(std::string_view text);

}  // namespace golden_vesk
