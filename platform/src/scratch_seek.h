#pragma once

// Moving a C stream's position to a 64-bit offset: a `long` (fseek's) has
// only 32 bits on Windows.

#include <cstdint>
#include <cstdio>

namespace platform {

// Whether the position is now `offset`; errno says why not.
bool seek_c_file(std::FILE* file, std::uint64_t offset);

}  // namespace platform
