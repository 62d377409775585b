#pragma once

#include <functional>
#include <optional>
#include <string>

#include "runner/test.h"

namespace runner {

// Calls `body`, turning every way it can raise into a message. The failure
// hook has already reported a runner::Failure; anything else is reported
// here, at the test's own position. Thread cancellation is not a failure and
// goes on unwinding.
std::optional<std::string> catch_failure(const TestRecord& record,
                                         const std::function<void()>& body);

}  // namespace runner
