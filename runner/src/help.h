#pragma once

// The layout of one option's entry in the help text.

#include <string>

#include "option_table.h"

namespace runner {

// The option's names and value hint from the fifth column, its description
// from the 25th, filled into rows of at most 54 characters; ends with a
// line break.
std::string help_entry(const OptionSpec& definition);

}  // namespace runner
