/*
 * Gives the tool's file name without an extension, for POSIX systems.
 */
#include "tool_file.h"

namespace golden_vesk {

std::filesystem::path tool_file_name() { return "vesk"; }

}  // namespace golden_vesk
