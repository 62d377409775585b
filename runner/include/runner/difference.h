#pragma once

// The line difference that a failed comparison of standard output shows
// below the equality-failure text: the golden lines marked '-', the
// produced ones '+', three lines of context and "@@ -a,b +c,d @@" hunk
// headers. Line ends take part: a carriage return reads \r, and a last line
// without a line feed is followed by "\ no line feed at end".

#include <cstddef>
#include <string>
#include <string_view>

namespace golden_vesk {

// Above this size a side is not shown line by line.
inline constexpr std::size_t kDifferenceSizeLimit = 1024 * 1024;

// The difference between `golden` (labelled `golden_label` in the "---"
// line) and `produced`, as lines joined by line feeds, with no line feed at
// the end. When a side is larger than kDifferenceSizeLimit or not valid
// UTF-8, or when so many lines differ that matching them would take long,
// one line instead that says why and shows the bytes at the first offset
// where the two differ. `golden` and `produced` must differ.
std::string output_difference(std::string_view golden, std::string_view produced,
                              std::string_view golden_label);

}  // namespace golden_vesk
