// Compiled once per suite executable: the build fixes the project tree
// whose golden files and tool the suite uses.

#include "fixture.h"

#ifndef GOLDEN_VESK_PROJECT_ROOT
#error "GOLDEN_VESK_PROJECT_ROOT must name the project root"
#endif

namespace golden_vesk {

std::filesystem::path project_root() { return GOLDEN_VESK_PROJECT_ROOT; }

}  // namespace golden_vesk
