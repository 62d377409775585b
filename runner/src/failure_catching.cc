/*
 * Runs a test's body and turns what it raises into a message, or nullopt after a normal return;
 * exceptions other than Failure are passed to the failure hook first.
 */
#include "failure_catching.h"

#include <exception>
#include <string_view>

#include "failure_hook.h"
#include "golden_runner/runner/text.h"

namespace runner {
namespace {

constexpr std::string_view kUnknownException = "the test threw an exception of unknown type";

SourcePosition position_of(const TestRecord& record) {
  return {record.source_path, record.start_line, record.start_col};
}

}  // namespace

std::optional<std::string> catch_failure(const TestRecord& record,
                                         const std::function<void()>& body, bool keep_message) {
  try {
    body();
    return std::nullopt;
  } catch (const Failure& failure) {
    if (keep_message) return failure.message();
    return failure.summary().empty() ? first_line(failure.message()) : failure.summary();
  } catch (const std::exception& error) {
    run_failure_hook(error.what(), position_of(record));
    // Copied, because the text belongs to an exception that may be gone once the handler ends.
    return std::string(error.what());
  } catch (...) {
    // Must precede the report: a cancellation leaves from here, so it is neither printed nor
    // returned as a failure.
    rethrow_thread_cancellation();
    run_failure_hook(kUnknownException, position_of(record));
    return std::string(kUnknownException);
  }
}

}  // namespace runner
