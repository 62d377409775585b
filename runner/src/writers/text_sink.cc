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

void append_as_is(std::string& out, std::string_view text) { out += text; }

bool keeps_nothing(char) { return false; }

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

void write_escaped_pieces(const LargeText& text, bool (*keeps_next)(char),
                          void (*append)(std::string&, std::string_view), const TextSink& sink,
                          std::size_t piece_size) {
  if (text.is_held()) {
    // One held piece: as it stands (no gathering copy).
    const std::string_view held = text.held_start();
    if (held.size() == text.size())
      return write_escaped(held, keeps_next, append, sink, piece_size);
  }
  std::string pending;
  text.write([&](std::string_view piece) {
    pending += piece;
    if (pending.size() < 2 * piece_size) return;
    // Cut where the whole text would be cut, keeping what may belong to
    // what comes next.
    const std::size_t cut = part_length(pending, pending.size() - piece_size, keeps_next);
    if (cut >= pending.size()) return;
    write_escaped(std::string_view(pending).substr(0, cut), keeps_next, append, sink, piece_size);
    pending.erase(0, cut);
  });
  write_escaped(pending, keeps_next, append, sink, piece_size);
}

void write_lossy(const LargeText& text, const TextSink& sink) {
  write_escaped_pieces(text, keeps_nothing, append_as_is, sink);
}

}  // namespace runner
