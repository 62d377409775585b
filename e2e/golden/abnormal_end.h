#pragma once

// How the fake tool ends abnormally on this system, and the exit code the
// suite then reports for it: a signal's death on POSIX systems, a status
// with the top bit set (an access violation's) on Windows.

#include <string>

struct AbnormalEnd {
  const char* label;
  const char* setting;  // the fake tool's setting that makes it end so
  const char* value;
  std::string reported_exit_code;
  std::string line_after;  // what the suite adds after the exit-code mismatch, if anything
};

AbnormalEnd abnormal_end();
