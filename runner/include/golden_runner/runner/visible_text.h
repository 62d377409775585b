#pragma once

// Bytes written so that nothing in them hides: what a failure shows of a
// golden file or an output where an invisible byte may be the difference.

#include <string>
#include <string_view>

namespace runner {

// `bytes` in double quotes as a literal: printable ASCII as it is (with \"
// and \\), \n \r \t \0 by name, every other byte as \xNN. A byte-order mark
// reads "\xEF\xBB\xBF".
std::string quoted_bytes(std::string_view bytes);

// One line of valid UTF-8 as a difference shows it: unchanged, except that
// a carriage return reads \r and other control characters but the tab read
// \xNN, so that they neither hide nor move the terminal's cursor.
std::string visible_line(std::string_view line);

// Text of any number of lines (a tool's standard error) as a message shows
// it: like visible_line, except that a line feed, and a carriage return
// right before one, stay as they are.
std::string visible_text(std::string_view text);

}  // namespace runner
