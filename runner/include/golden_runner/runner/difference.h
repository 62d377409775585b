#pragma once

// The line difference that a failed comparison of two texts shows below its
// equality-failure text: the expected lines marked '-', the produced ones
// '+', three lines of context and "@@ -a,b +c,d @@" hunk headers. Line ends
// take part: a carriage return reads \r, and a last line without a line
// feed is followed by "\ no line feed at end".

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace runner {

// Above this size a side is not shown line by line.
inline constexpr std::size_t kDifferenceSizeLimit = 1024 * 1024;

// How many bytes of each side the line that replaces a difference shows at
// the first offset where they differ.
inline constexpr std::size_t kDifferenceSnippetBytes = 16;

// How a difference names its two sides.
struct DifferenceSides {
  std::string_view expected_label;  // the "---" line
  std::string_view produced_label;  // the "+++" line
  // In the line that replaces the difference: "the golden file is not
  // valid UTF-8", "golden \"a\", produced \"b\"".
  std::string_view expected_noun;
  std::string_view produced_noun;
  std::string_view expected_short;
  std::string_view produced_short;
};

// The sides of check_eq's values: the left one produced, the right one
// expected.
inline constexpr DifferenceSides kLeftRightSides{"right",      "left",  "right value",
                                                 "left value", "right", "left"};

// Whether a difference of the two shows their lines: both valid UTF-8 and
// at most kDifferenceSizeLimit bytes.
bool shown_as_lines(std::string_view expected, std::string_view produced);

// The difference between `expected` and `produced`, as lines joined by line
// feeds, with no line feed at the end. When a side is larger than
// kDifferenceSizeLimit or not valid UTF-8, or when so many lines differ that
// matching them would take long, one line instead that says why and shows
// the bytes at the first offset where the two differ. The two must differ.
std::string line_difference(std::string_view expected, std::string_view produced,
                            const DifferenceSides& sides);

// line_difference for a produced side too large to hold: `produced_size`
// is past kDifferenceSizeLimit, and `produced_start` holds its first
// expected.size() + kDifferenceSnippetBytes bytes (all of it, when it has
// fewer). The same line as line_difference gives for the whole side.
std::string large_produced_difference(std::string_view expected, std::string_view produced_start,
                                      std::uint64_t produced_size, const DifferenceSides& sides);

}  // namespace runner
