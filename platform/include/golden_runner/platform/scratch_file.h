#pragma once

// Scratch space on disk for data too large to keep in memory.

#include "golden_runner/platform/file.h"
#include "golden_runner/platform/result.h"

namespace platform {

// A new file in the system's temporary directory, opened for reading and
// writing ("w+b"), that has no name left: nothing remains of it once it is
// closed or the process ends, however it ends. Children never inherit it.
Result<CFile> open_scratch_file();

}  // namespace platform
