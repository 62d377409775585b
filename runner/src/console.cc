#include "runner/console.h"

#include <utility>

#include "platform/terminal.h"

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

Console::Console(std::unique_ptr<Output> output,
                 std::optional<platform::TerminalColours> colours)
    : output_(std::move(output)), colours_(std::move(colours)) {}

void Console::write(std::string_view text) {
  if (error_ || text.empty()) return;
  platform::Result<void> result = output_->write(text);
  if (!result.ok()) error_ = result.error();
}

void Console::write_coloured(std::string_view text, platform::Colour colour) {
  if (!colours_) {
    write(text);
    return;
  }
  if (colours_->through_console()) {
    if (error_ || text.empty()) return;
    platform::Result<void> result = output_->write_in_console_colour(text, colour);
    if (!result.ok()) error_ = result.error();
    return;
  }
  // One piece: the colour, the word and the reset arrive together.
  std::string piece = colours_->foreground(colour);
  piece.append(text);
  piece.append(colours_->reset());
  write(piece);
}

bool colour_wanted(ColorConfig config, bool no_capture, bool stdout_is_terminal,
                   bool no_color_requested) {
  switch (config) {
    case ColorConfig::always: return true;
    case ColorConfig::never: return false;
    case ColorConfig::auto_: return !no_capture && stdout_is_terminal && !no_color_requested;
  }
  return false;
}

}  // namespace runner
