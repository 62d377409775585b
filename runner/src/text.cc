/*
 * Makes raw bytes fit to show: invalid UTF-8 is replaced, a message is cut to its first line with
 * text, or a byte string is split into lines. Decoding and character boundaries come from
 * platform::utf8. The split lines are views into the caller's bytes, which must outlive them.
 */
#include "golden_runner/runner/text.h"

#include <algorithm>

#include "golden_runner/platform/utf8.h"

namespace runner {

std::string utf8_lossy(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  std::size_t valid_from = 0;  // start of the run of valid bytes not yet copied
  std::size_t at = 0;
  while (at < bytes.size()) {
    const platform::utf8::Sequence sequence = platform::utf8::decode(bytes, at);
    if (!sequence.valid) {
      text.append(bytes.substr(valid_from, at - valid_from));
      text.append(platform::utf8::kReplacement);
      // For "a\xFF" and "b", the "a" is already copied, and "b" waits for the append after the
      // loop.
      valid_from = at + sequence.length;
    }
    at += sequence.length;
  }
  text.append(bytes.substr(valid_from));
  return text;
}

bool is_valid_utf8(std::string_view bytes) { return platform::utf8::is_valid(bytes); }

std::string first_line(std::string_view message, std::size_t limit) {
  std::size_t start = 0;
  std::string_view line;
  while (start < message.size()) {
    const std::size_t end = message.find('\n', start);
    line = message.substr(start, end == std::string_view::npos ? end : end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.find_first_not_of(" \t") != std::string_view::npos) break;
    // Drops a blank line, so a message of blank lines alone gives "".
    line = {};
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  if (line.size() <= limit) return std::string(line);
  constexpr std::string_view kEllipsis = "...";
  // A limit of 8 leaves 5 bytes before the dots.
  std::size_t cut = limit > kEllipsis.size() ? limit - kEllipsis.size() : 0;
  cut = platform::utf8::character_start(line, cut);
  return std::string(line.substr(0, cut)) + std::string(kEllipsis);
}

std::vector<std::string_view> lines_with_ends(std::string_view bytes) {
  std::vector<std::string_view> lines;
  while (!bytes.empty()) {
    // Without a line feed, min picks the last index, so the final line runs to the end.
    const std::size_t end = std::min(bytes.find('\n'), bytes.size() - 1) + 1;
    lines.push_back(bytes.substr(0, end));
    bytes.remove_prefix(end);
  }
  return lines;
}

}  // namespace runner
