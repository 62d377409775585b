#include "tool_file.h"

namespace golden_vesk {

// Windows programs carry their extension; the build writes vesk.exe.
std::filesystem::path tool_file_name() { return "vesk.exe"; }

}  // namespace golden_vesk
