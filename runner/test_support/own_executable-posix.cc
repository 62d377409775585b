/*
 * Resolves the link that Linux keeps to the running program.
 */
#include "test_support/own_executable.h"

namespace runner::test_support {

std::filesystem::path own_executable() { return std::filesystem::read_symlink("/proc/self/exe"); }

}  // namespace runner::test_support
