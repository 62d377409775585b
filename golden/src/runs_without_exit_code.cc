#include "runs_without_exit_code.h"

#include "golden_runner/platform/exit_status.h"
#include "golden_runner/runner/test.h"

namespace golden::runs_without_exit_code {
namespace {

// A pointer, so that no thread_local needs a destructor (emulated TLS on
// mingw may run one after the thread's storage is gone); the test's
// after-result handler frees it, so no test sees another's run.
thread_local std::string* first_run = nullptr;

}  // namespace

void note(const platform::Command& command, const platform::RunOutput& output) {
  if (first_run != nullptr || !platform::ended_without_exit_code(output.exit_code)) return;
  auto* line = new std::string(platform::command_line(command));
  if (!runner::after_test_result([] {
        delete first_run;
        first_run = nullptr;
      })) {
    delete line;
    return;
  }
  first_run = line;
}

std::optional<std::string> first() {
  if (first_run == nullptr) return std::nullopt;
  return *first_run;
}

}  // namespace golden::runs_without_exit_code
