#pragma once

#include <functional>
#include <optional>
#include <string>

#include "golden_runner/runner/test.h"

namespace runner {

// Calls `body`, turning every way it can raise into a message. The failure
// hook has already reported a runner::Failure; anything else is reported
// here, at the test's own position. Thread cancellation is not a failure and
// goes on unwinding. A raised Failure's message is copied whole only when
// `keep_message` is set: it may be huge, and the captured output already
// holds it (without it, only its summary or first line is, for the result
// file).
std::optional<std::string> catch_failure(const TestRecord& record,
                                         const std::function<void()>& body, bool keep_message);

// Called inside a catch-all handler: rethrows the exception being handled
// when it is the system's cancellation of the thread (which must not be
// swallowed), returns otherwise.
void rethrow_thread_cancellation();

}  // namespace runner
