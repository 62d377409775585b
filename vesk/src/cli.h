#pragma once

#include <cstddef>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

#include "command.h"

namespace vesk {

// One row of the command table.
struct CommandSpec {
  std::string_view word;       // "deliver"
  std::string_view arguments;  // "ID SENDER", as the usage line shows them
  std::size_t argument_count;  // exactly this many arguments follow the word
  std::string_view summary;    // one line for the help text
  Handler handler;
};

// The full help text: the usage line, one line per command of the table,
// and the notes on names, state, messages and exit statuses.
std::string help_text(std::span<const CommandSpec> table);

// Runs the command that args[0] names. "help", "--help" and "-h" print the
// help text on `out` (status ok); no command, an unknown word or a wrong
// number of arguments print what was wrong and usage on `err` (status
// usage).
Status run_command_line(std::span<const CommandSpec> table, std::span<const std::string_view> args,
                        const Environment& env, std::istream& in, std::ostream& out,
                        std::ostream& err);

}  // namespace vesk
