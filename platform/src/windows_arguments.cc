/*
 * Appends an argument, after a space, in the form that the C runtime splits back into the same
 * text.
 */
#include "golden_runner/platform/windows_arguments.h"

namespace platform {

void append_windows_argument(std::wstring& line, std::wstring_view arg) {
  line += L' ';
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == arg.npos) {
    line += arg;
    return;
  }
  line += L'"';
  std::size_t backslashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes escape only before a quote: one backslash and a quote become 2 * 1 + 1 = 3
    // backslashes and the quote.
    line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  // Doubled, so that the closing quote is not escaped.
  line.append(2 * backslashes, L'\\');
  line += L'"';
}

}  // namespace platform
