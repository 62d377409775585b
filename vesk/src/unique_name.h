#pragma once

#include <string>

namespace vesk {

// "<process id>-<16 random hex digits>": a name part that no other process
// and, in practice, no other call of this process produces.
std::string unique_suffix();

}  // namespace vesk
