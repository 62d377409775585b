#pragma once

// Bless mode: with the project's bless setting at "1", a golden comparison
// that differs rewrites the golden file with what the run produced instead
// of failing. Checks that are not against golden files still fail as usual.

#include <optional>
#include <source_location>
#include <string_view>

#include "golden_runner/golden/files.h"
#include "golden_runner/platform/stream_bytes.h"

namespace golden {

// "1": on; "0", empty or absent: off; anything else: not a valid value.
std::optional<bool> parse_bless_setting(const char* value);

// Checks the files' bless setting before anything runs: an invalid value
// ends the process with "error: <SETTING> is `<value>`, should be 1 or 0"
// on standard error and status 101. When it is on, the temporary files that
// a killed bless left in the directory are removed once a minute old.
// Call it from main, before runner_main.
void start_bless_mode(const GoldenFiles& files);

// Whether golden files are rewritten (the setting, read at every call).
bool blessing(const GoldenFiles& files);

// Makes the golden file `file_name` hold `content`, through a temporary
// file and a rename, and names it on standard error at once ("blessed
// <display path>"), so that an interrupted run still says what it wrote. The checks
// call it only where the comparison differs, so a file that matches keeps
// its bytes and times. Fails the calling test at `where` with
// "Failed to bless <path>: <the system's error>" when it cannot be written.
void bless_golden_file(const GoldenFiles& files, std::string_view file_name,
                       std::string_view content, std::source_location where);
// The same with a run's stream as the content, written piece by piece (a
// stream kept in a scratch file is never held). A stream that cannot be
// read back whole fails the test and leaves the golden file as it was.
void bless_golden_file(const GoldenFiles& files, std::string_view file_name,
                       const platform::StreamBytes& content, std::source_location where);

// Removes the golden file `file_name` (one a produced tree no longer holds)
// and names it on standard error ("blessed <display path> (removed)").
// Fails the calling test at `where` when it cannot be removed.
void remove_golden_file(const GoldenFiles& files, std::string_view file_name,
                        std::source_location where);

}  // namespace golden
