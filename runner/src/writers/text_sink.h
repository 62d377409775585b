#pragma once

// Large texts escaped and written in pieces: a test's captured output can be
// hundreds of megabytes, and escaping it whole would hold it two or three
// times over.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "golden_runner/runner/large_text.h"

namespace runner {

// Where escaped text goes, piece after piece.
using TextSink = std::function<void(std::string_view)>;

// About how much of the input is escaped at a time.
inline constexpr std::size_t kTextPieceSize = std::size_t{1} << 20;

// Reads `text` as UTF-8 with replacement characters and hands it to `sink`
// escaped by `append` (which appends the escaped form of valid UTF-8 to a
// string), in parts of about `piece_size` bytes. A part never ends inside a
// UTF-8 sequence, nor right after a byte that `keeps_next` wants kept with
// what follows (the start of a longer escaped sequence), so the result is
// exactly that of escaping the whole text at once.
void write_escaped(std::string_view text, bool (*keeps_next)(char),
                   void (*append)(std::string&, std::string_view), const TextSink& sink,
                   std::size_t piece_size = kTextPieceSize);

// The same for a text written in pieces of its own (a failure text made
// from a scratch file): the pieces are gathered to about `piece_size` and
// cut where the text alone would be cut, so the result is again exactly
// that of escaping the whole text at once, without ever holding it.
void write_escaped_pieces(const LargeText& text, bool (*keeps_next)(char),
                          void (*append)(std::string&, std::string_view), const TextSink& sink,
                          std::size_t piece_size = kTextPieceSize);

// Hands `text` to `sink` in pieces as UTF-8 with replacement characters
// (the console's summary of outputs), in pieces.
void write_lossy(const LargeText& text, const TextSink& sink);

}  // namespace runner
