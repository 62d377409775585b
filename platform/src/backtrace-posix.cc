/*
 * Collects the return addresses of the calling thread with backtrace, then asks dladdr which
 * module and symbol hold each one. What the loader cannot tell is left at the frame's default, so
 * a frame may carry an address alone.
 */
#include "golden_runner/platform/backtrace.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <cstdlib>
#include <memory>

namespace platform {
namespace {

constexpr int kMaxFrames = 128;

// Names that are not mangled C++, such as "main", give a nonzero status and come back unchanged.
// The demangler allocates with malloc, hence free as the deleter.
std::string demangle(const char* symbol) {
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> readable(
      abi::__cxa_demangle(symbol, nullptr, nullptr, &status), &std::free);
  if (status == 0 && readable) return readable.get();
  return symbol;
}

}  // namespace

// With `skip` 1 the first frame kept is addresses[2]; skipping past the captured count gives an
// empty result.
std::vector<StackFrame> current_backtrace(std::size_t skip) {
  void* addresses[kMaxFrames];
  const int count = ::backtrace(addresses, kMaxFrames);
  std::vector<StackFrame> frames;
  // Frame 0 is this function.
  for (std::size_t i = skip + 1; i < static_cast<std::size_t>(count); ++i) {
    StackFrame frame;
    frame.address = reinterpret_cast<std::uintptr_t>(addresses[i]);
    Dl_info info{};
    if (dladdr(addresses[i], &info) != 0) {
      if (info.dli_sname != nullptr) frame.function = demangle(info.dli_sname);
      if (info.dli_fname != nullptr) frame.module = info.dli_fname;
      frame.module_base = reinterpret_cast<std::uintptr_t>(info.dli_fbase);
    }
    frames.push_back(std::move(frame));
  }
  return frames;
}

}  // namespace platform
