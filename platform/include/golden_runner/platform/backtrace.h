#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// One frame of the calling thread's stack.
struct StackFrame {
  std::uintptr_t address = 0;
  std::string function;            // demangled; empty when the symbol is not known
  std::string module;              // the executable or shared library; may be empty
  std::uintptr_t module_base = 0;  // where `module` is loaded
};

// The calling thread's stack, innermost frame first, leaving out this
// function's own frame and the `skip` frames above it.
std::vector<StackFrame> current_backtrace(std::size_t skip = 0);

}  // namespace platform
