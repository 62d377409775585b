// Compiled once per suite executable: the build fixes the project tree
// whose golden files and tool the suite uses.

#include "fixture.h"
#include "golden_runner/platform/path_text.h"

#ifndef GOLDEN_VESK_PROJECT_ROOT
#error "GOLDEN_VESK_PROJECT_ROOT must name the project root"
#endif

namespace golden_vesk {

// The build gives the root as UTF-8 with forward slashes; the path's
// native form has the system's own separators (backslashes on Windows).
std::filesystem::path project_root() {
  return platform::path_from_text(GOLDEN_VESK_PROJECT_ROOT).make_preferred();
}

}  // namespace golden_vesk
