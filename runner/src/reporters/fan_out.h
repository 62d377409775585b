#pragma once

#include <memory>

#include "golden_runner/runner/reporter.h"

namespace runner {

// Forwards every event to `first`, then to `second`. The run succeeded
// when both say so.
std::unique_ptr<Reporter> make_fan_out_reporter(std::unique_ptr<Reporter> first,
                                                std::unique_ptr<Reporter> second);

}  // namespace runner
