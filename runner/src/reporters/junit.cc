// Machine-readable report format: junit (being filled in).

#include <memory>

#include "runner/console.h"
#include "runner/reporter.h"

namespace runner {

std::unique_ptr<Reporter> make_junit_reporter(const RunOptions&, Console&) { return nullptr; }

}  // namespace runner
