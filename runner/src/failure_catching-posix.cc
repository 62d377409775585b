#include <cxxabi.h>

#include "failure_catching.h"

namespace runner {

// A cancellation's exception has no object, so the handler binds its
// reference to null: by design, not a fault for the sanitizer to report.
__attribute__((no_sanitize("null"))) void rethrow_thread_cancellation() {
  try {
    throw;
  } catch (abi::__forced_unwind&) {
    throw;  // thread cancellation must go on unwinding
  } catch (...) {
    // Anything else is the test's own; the caller reports it.
  }
}

}  // namespace runner
