/*
 * Builds the explanatory text that goes with a failed golden check: the ends of a run's two
 * streams, or the start of a golden file. Stream bytes pass from a bounded read through a cut at a
 * character start and a conversion to visible text, and are then written line by line behind a
 * margin. Golden file content is quoted byte by byte instead, so that line ends and byte-order
 * marks show.
 */
#include "golden_runner/golden/failure_context.h"

#include <algorithm>
#include <cstdint>

#include <fmt/format.h>

#include "golden_runner/platform/path_text.h"
#include "golden_runner/platform/utf8.h"
#include "golden_runner/runner/text.h"
#include "golden_runner/runner/visible_text.h"

namespace golden {
namespace {

constexpr std::size_t kGoldenFileHeadBytes = 64;

// The last kContextTailBytes of `bytes`, starting on a character where the
// cut would fall inside one (`size` is the whole stream's).
std::string_view tail_of(std::string_view bytes, std::uint64_t size) {
  if (size <= kContextTailBytes) return bytes;
  std::size_t begin = bytes.size() - kContextTailBytes;
  // A UTF-8 character has at most three continuation bytes, so after three skips the rest is
  // malformed input and is kept as it is.
  for (int skipped = 0;
       skipped < 3 && begin < bytes.size() && platform::utf8::is_continuation(bytes[begin]);
       ++skipped) {
    ++begin;
  }
  return bytes.substr(begin);
}

void append_stream(std::string& out, std::string_view label, const platform::StreamBytes& bytes) {
  const std::uint64_t size = bytes.size();
  if (size == 0) {
    out += fmt::format("{} of the run: empty", label);
    return;
  }
  // Taking the smaller of the two sizes keeps the unsigned subtraction from wrapping: a stream
  // shorter than the limit is read from 0.
  const std::uint64_t from = size - std::min<std::uint64_t>(size, kContextTailBytes);
  const auto end = bytes.read(from, kContextTailBytes);
  if (!end) {
    out += fmt::format(
        "{} of the run ({} bytes): its end could not be read back from its scratch "
        "file: {}",
        label, size, end.error().text());
    return;
  }
  const std::string_view tail = tail_of(end.value(), size);
  // Sizes are compared before the lossy conversion, so both numbers in the label count the
  // stream's own bytes, not those of the converted text.
  if (tail.size() == size) {
    out += fmt::format("{} of the run ({} bytes):", label, size);
  } else {
    out += fmt::format("{} of the run ({} bytes, the last {} shown):", label, size, tail.size());
  }
  const std::string text = runner::visible_text(runner::utf8_lossy(tail));
  std::string_view rest = text;
  // A final line feed adds no empty margin line, while an empty line in the middle keeps its own:
  // "a\n\nb\n" gives three lines.
  while (!rest.empty()) {
    const std::size_t line_end = rest.find('\n');
    out += "\n  | ";
    out += rest.substr(0, line_end);
    if (line_end == std::string_view::npos) break;
    rest.remove_prefix(line_end + 1);
  }
}

}  // namespace

std::string run_output_context(const platform::RunOutput& output) {
  std::string out;
  append_stream(out, "standard error", output.stderr_stream());
  out += '\n';
  append_stream(out, "standard output", output.stdout_stream());
  return out;
}

std::string golden_file_context(const std::filesystem::path& path, std::string_view content) {
  const std::string shown = runner::utf8_lossy(platform::path_text(path));
  if (content.empty()) return fmt::format("golden file {} is empty", shown);
  if (content.size() <= kGoldenFileHeadBytes) {
    return fmt::format("golden file {} holds {} bytes: {}", shown, content.size(),
                       runner::quoted_bytes(content));
  }
  return fmt::format("golden file {} holds {} bytes, beginning with {}", shown, content.size(),
                     runner::quoted_bytes(content.substr(0, kGoldenFileHeadBytes)));
}

}  // namespace golden
