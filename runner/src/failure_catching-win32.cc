#include "failure_catching.h"

namespace runner {

// Windows ends threads without unwinding them, so every exception that
// reaches the runner is the test's own.
void rethrow_thread_cancellation() {}

}  // namespace runner
