#include "golden_runner/platform/broken_pipe.h"

// Windows has no SIGPIPE: a write to a pipe whose reader went away fails
// with ERROR_NO_DATA, which write_all hands back as an error. The block has
// nothing to do.

namespace platform {

BrokenPipeBlock::BrokenPipeBlock() = default;
BrokenPipeBlock::~BrokenPipeBlock() = default;

}  // namespace platform
