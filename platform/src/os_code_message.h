#pragma once

#include <string>

namespace platform {

// The system's message for the code that an Os-shaped Error carries (an
// errno value on POSIX systems).
std::string os_code_message(int code);

}  // namespace platform
