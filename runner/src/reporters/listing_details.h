#pragma once

#include <memory>

#include "golden_runner/runner/console.h"
#include "golden_runner/runner/reporter.h"

namespace runner {

// For a listing: after the listing's own text, one line per listed test,
// "::test KIND STATE NAME" with the kind (unit, integration, documentation,
// unknown) and the state (run or ignored), for tools that register each
// test elsewhere (the CMake discovery). A run writes nothing.
std::unique_ptr<Reporter> make_listing_details_reporter(Console& console);

}  // namespace runner
