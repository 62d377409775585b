#include "fake_vesk_system.h"

#include "fake_tool_support.h"

void use_binary_streams() {}

// A shell in the background does it.
bool write_stderr_later(const std::string& text) {
  return fake_tool::write_stderr_from_background(text);
}

int run_late_stderr_writer() { return 2; }
