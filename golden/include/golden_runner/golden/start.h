#pragma once

// What a suite cannot start with ends the process before any test runs,
// all in one form, so that a wrong setting never shows as failed tests.

#include <string_view>

namespace golden {

// Writes "error: <error>" and a line feed to standard error and ends the
// process with status 101, the status of a failed run. For an invalid
// start-up setting and a case directory that cannot be read.
[[noreturn]] void refuse_start(std::string_view error);

}  // namespace golden
