#pragma once

#include <memory>

#include "runner/reporter.h"

namespace runner {

// Forwards every event to `first`, then to `second`. The run succeeded
// when both say so.
std::unique_ptr<Reporter> make_fan_out_reporter(std::unique_ptr<Reporter> first,
                                                std::unique_ptr<Reporter> second);

// For a listing: after the listing's own text, one line per listed test,
// "::test KIND STATE NAME" with the kind (unit, integration, documentation,
// unknown) and the state (run or ignored), for tools that register each
// test elsewhere (the CMake discovery). A run writes nothing.
std::unique_ptr<Reporter> make_listing_details_reporter(Console& console);

}  // namespace runner
