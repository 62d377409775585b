#pragma once

// The process's command line and environment as UTF-8 text (read as UTF-16
// from the system on Windows).

#include <optional>
#include <string>
#include <vector>

namespace platform {

// The process's arguments, the program's name first. On POSIX systems these
// are `argv` as given; on Windows the command line is read again from the
// system as UTF-16, since `argv` holds it in the ANSI code page.
std::vector<std::string> process_arguments(int argc, char** argv);

// The value of an environment variable; nothing when it is unset. On
// Windows also nothing when the value is not valid Unicode; on POSIX systems
// the bytes are given as they are (the caller checks them).
std::optional<std::string> environment_variable(const std::string& name);

// For a variable that is set to something that is not text (bytes that are
// not UTF-8 on POSIX systems, an unpaired surrogate on Windows): its value
// quoted for a message, never raw, with what is not text escaped ("\xFF",
// "\u{d800}"). Nothing when the variable is unset or is text.
std::optional<std::string> environment_value_not_text(const std::string& name);

}  // namespace platform
