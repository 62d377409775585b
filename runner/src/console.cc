/*
 * Writes text to an Output, either plain, with colour codes placed around a word, or with the
 * colour set through the console by a separate call. The first error is kept and later writes are
 * dropped, so a caller can write on and look at the error afterwards. Text can also be gathered in
 * a Piece; its console colours are ranges kept beside the text, so it has to be written with
 * write(const Piece&) to show them.
 */
#include "golden_runner/runner/console.h"

#include <utility>

#include "golden_runner/platform/file.h"
#include "golden_runner/platform/terminal.h"

namespace runner {
namespace {

class StandardOutput final : public Output {
 public:
  platform::Result<void> write(std::string_view bytes) override {
    return platform::write_all(platform::standard_output_descriptor, bytes);
  }
  platform::Result<void> write_in_console_colour(std::string_view bytes,
                                                 platform::Colour colour) override {
    return platform::write_in_console_colour(platform::standard_output_descriptor, bytes, colour);
  }
};

}  // namespace

std::unique_ptr<Output> standard_output() { return std::make_unique<StandardOutput>(); }

Console::Console(std::unique_ptr<Output> output, std::optional<platform::TerminalColours> colours)
    : output_(std::move(output)), colours_(std::move(colours)) {}

void Console::write(std::string_view text) {
  // Dropping empty text here lets write(const Piece&) pass on empty gaps without a test of its
  // own.
  if (error_ || text.empty()) return;
  platform::Result<void> result = output_->write(text);
  if (!result.ok()) error_ = result.error();
}

void Console::fail(platform::Error error) {
  if (!error_) error_ = std::move(error);
}

void Console::write_coloured(std::string_view text, platform::Colour colour) {
  if (!colours_) {
    write(text);
    return;
  }
  // This way bypasses write(), so the tests for an earlier error and for empty text are repeated.
  if (colours_->through_console()) {
    if (error_ || text.empty()) return;
    platform::Result<void> result = output_->write_in_console_colour(text, colour);
    if (!result.ok()) error_ = result.error();
    return;
  }
  // One piece: the colour, the word and the reset arrive together.
  Piece piece;
  append_coloured(piece, text, colour);
  write(piece.text);
}

void Console::append_coloured(Piece& piece, std::string_view text, platform::Colour colour) const {
  if (colours_ && colours_->through_console()) {
    // The offset is read before the text is appended, so it marks the word's start: "ok" after
    // "test " gives {5, 2}.
    piece.console_colours.push_back({piece.text.size(), text.size(), colour});
    piece.text.append(text);
    return;
  }
  if (colours_) piece.text.append(colours_->foreground(colour));
  piece.text.append(text);
  if (colours_) piece.text.append(colours_->reset());
}

void Console::write(const Piece& piece) {
  const std::string_view text = piece.text;
  std::size_t written = 0;
  // Ranges must rise and not overlap, as append_coloured leaves them, because the subtraction is
  // unsigned. For "test ok." with {5, 2}: "test " plain, "ok" coloured, then "." from offset 7.
  for (const Piece::ConsoleColour& part : piece.console_colours) {
    write(text.substr(written, part.offset - written));
    write_coloured(text.substr(part.offset, part.size), part.colour);
    written = part.offset + part.size;
  }
  write(text.substr(written));
}

bool colour_wanted(ColorConfig config, bool no_capture, bool stdout_is_terminal,
                   bool no_color_requested) {
  switch (config) {
    case ColorConfig::always:
      return true;
    case ColorConfig::never:
      return false;
    case ColorConfig::auto_:
      return !no_capture && stdout_is_terminal && !no_color_requested;
  }
  // Reached only by a value that is none of the enumerators.
  return false;
}

}  // namespace runner
