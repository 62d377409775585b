#pragma once

// Where the report goes: one object that knows about colour, flushes after
// every piece and keeps the first write error.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "golden_runner/platform/result.h"
#include "golden_runner/platform/terminal.h"
#include "golden_runner/runner/options.h"

namespace runner {

// A byte sink: standard output in a run, a string in tests.
class Output {
 public:
  virtual ~Output() = default;
  virtual platform::Result<void> write(std::string_view bytes) = 0;
  // Writes `bytes` coloured through the console's text attributes, where
  // the sink is a console; plain otherwise.
  virtual platform::Result<void> write_in_console_colour(std::string_view bytes, platform::Colour) {
    return write(bytes);
  }
};

// Standard output (file descriptor 1), written directly and unbuffered.
std::unique_ptr<Output> standard_output();

// A piece made of several parts, some of them coloured, written at once.
struct Piece {
  std::string text;
  // Where the coloured parts are, for a console coloured through its text
  // attributes, which cannot take the colour inside the text: there the
  // parts go out one by one.
  struct ConsoleColour {
    std::size_t offset = 0;
    std::size_t size = 0;
    platform::Colour colour;
  };
  std::vector<ConsoleColour> console_colours;
};

class Console {
 public:
  // `colours` present means colour is on.
  Console(std::unique_ptr<Output> output, std::optional<platform::TerminalColours> colours);

  // Writes one piece. After a failed write every later write is skipped.
  void write(std::string_view text);
  // Writes `text` in `colour` (set just before, reset just after) when
  // colour is on, plain otherwise.
  void write_coloured(std::string_view text, platform::Colour colour);
  // Appends `text` to `piece`, in `colour` when colour is on.
  void append_coloured(Piece& piece, std::string_view text, platform::Colour colour) const;
  // Writes a piece made of parts: one write, unless the colour goes through
  // a console's text attributes.
  void write(const Piece& piece);

  // Keeps `error` as the report's error (unless one came first): what the
  // report should have held could not all be written. Later writes are
  // skipped.
  void fail(platform::Error error);

  bool colour_on() const { return colours_.has_value(); }
  // The first write error, if any.
  const std::optional<platform::Error>& error() const { return error_; }

 private:
  std::unique_ptr<Output> output_;
  std::optional<platform::TerminalColours> colours_;
  std::optional<platform::Error> error_;
};

// Whether a run's report is coloured: always; never; or with auto, when
// capture is on, standard output is a terminal and NO_COLOR (the terminal
// programs' convention, `no_color_requested`) is not set to a non-empty value.
bool colour_wanted(ColorConfig config, bool no_capture, bool stdout_is_terminal,
                   bool no_color_requested);

}  // namespace runner
