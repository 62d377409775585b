// Machine-readable report format: json (being filled in).

#include <memory>

#include "runner/console.h"
#include "runner/reporter.h"

namespace runner {

std::unique_ptr<Reporter> make_json_reporter(const RunOptions&, Console&) { return nullptr; }

}  // namespace runner
