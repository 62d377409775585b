#include "writers/text_sink.h"

#include "golden_runner/platform/utf8.h"
#include "golden_runner/runner/text.h"

namespace runner {
namespace {

using platform::utf8::is_continuation;

// The length of the next part: at least `size` bytes where the text is
// longer, up to a byte that starts a character (a fresh decoding, whatever
// came before it, so invalid bytes are replaced the same way either side).
std::size_t part_length(std::string_view text, std::size_t size, bool (*keeps_next)(char)) {
  if (text.size() <= size) return text.size();
  std::size_t cut = size;
  while (cut < text.size() && (is_continuation(text[cut]) || keeps_next(text[cut - 1]))) ++cut;
  return cut;
}

}  // namespace

void write_escaped(std::string_view text, bool (*keeps_next)(char),
                   void (*append)(std::string&, std::string_view), const TextSink& sink,
                   std::size_t piece_size) {
  std::string escaped;
  while (!text.empty()) {
    const std::string_view part = text.substr(0, part_length(text, piece_size, keeps_next));
    text.remove_prefix(part.size());
    escaped.clear();
    if (is_valid_utf8(part)) {
      append(escaped, part);
    } else {
      append(escaped, utf8_lossy(part));
    }
    sink(escaped);
  }
}

}  // namespace runner
