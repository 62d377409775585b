#include <cxxabi.h>

#include "failure_catching.h"

namespace runner {

void rethrow_thread_cancellation() {
  try {
    throw;
  } catch (abi::__forced_unwind&) {
    throw;  // thread cancellation must go on unwinding
  } catch (...) {
    // Anything else is the test's own; the caller reports it.
  }
}

}  // namespace runner
