#pragma once

// UTF-8 inside the program, UTF-16 at the Windows API.

#include <optional>
#include <string>
#include <string_view>

namespace platform::wide_text {

// `text` as UTF-16; bytes that are not UTF-8 become U+FFFD.
std::wstring widen(std::string_view text);

// `text` as UTF-8; unpaired surrogates become U+FFFD.
std::string narrow(std::wstring_view text);

// `text` as UTF-8, or nothing when it holds an unpaired surrogate.
std::optional<std::string> narrow_exact(std::wstring_view text);

}  // namespace platform::wide_text
