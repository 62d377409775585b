#pragma once

// The file name of the tool's build output on this system.

#include <filesystem>

namespace golden_vesk {

// "vesk", or "vesk.exe" on Windows.
std::filesystem::path tool_file_name();

}  // namespace golden_vesk
