#include "test_execution.h"

#include <cxxabi.h>

#include <chrono>
#include <exception>
#include <vector>

#include <fmt/format.h>

#include "capture.h"
#include "failure_hook.h"

namespace runner {
namespace {

constexpr std::string_view kUnknownException = "the test threw an exception of unknown type";

using Handlers = std::vector<std::function<void()>>;

// The handlers of the test running on this thread, held by execute_test;
// null outside a test. A plain pointer: a thread_local with a destructor
// costs every thread a registration at its start and a call at its end.
thread_local Handlers* after_result_handlers = nullptr;

SourcePosition position_of(const TestRecord& record) {
  return {record.source_path, record.start_line, record.start_col};
}

// Calls `body`, turning every way it can raise into a message. The failure
// hook has already reported a runner::Failure; anything else is reported
// here, at the test's own position.
// A raised Failure's message is copied only when `keep_message` is set: it
// may be huge, and the captured output already holds it.
template <class Body>
std::optional<std::string> catch_failure(const TestRecord& record, Body&& body,
                                         bool keep_message) {
  try {
    body();
    return std::nullopt;
  } catch (abi::__forced_unwind&) {
    throw;  // thread cancellation must go on unwinding
  } catch (const Failure& failure) {
    return keep_message ? failure.message() : std::string();
  } catch (const std::exception& error) {
    run_failure_hook(error.what(), position_of(record));
    return std::string(error.what());
  } catch (...) {
    run_failure_hook(kUnknownException, position_of(record));
    return std::string(kUnknownException);
  }
}

EntryEnding call_entry(const TestRecord& record) {
  std::optional<std::string> returned;
  // Only an expected text is looked for in the message.
  const bool keep_message = record.expects_failure.mode == ExpectsFailure::Mode::yes_with_text;
  auto raised = catch_failure(record, [&] { returned = record.entry(); }, keep_message);
  if (raised) return {EntryEnding::Kind::raised, std::move(*raised)};
  if (returned) return {EntryEnding::Kind::returned_failure, std::move(*returned)};
  return {};
}

bool run_after_result_handlers(const TestRecord& record, Handlers& handlers) {
  bool raised = false;
  for (auto handler = handlers.rbegin(); handler != handlers.rend(); ++handler) {
    if (catch_failure(record, *handler, false)) raised = true;
  }
  return raised;
}

}  // namespace

void after_test_result(std::function<void()> handler) {
  // Outside a test there is no result to wait for; such a handler never ran.
  if (after_result_handlers != nullptr) after_result_handlers->push_back(std::move(handler));
}

TestOutcome outcome_for(const ExpectsFailure& expects, const EntryEnding& ending) {
  const bool failed = ending.kind != EntryEnding::Kind::returned;
  switch (expects.mode) {
    case ExpectsFailure::Mode::no:
      return failed ? TestOutcome::failed() : TestOutcome::ok();
    case ExpectsFailure::Mode::yes:
      return failed ? TestOutcome::ok() : TestOutcome::failed_with("test did not fail as expected");
    case ExpectsFailure::Mode::yes_with_text:
      if (!failed) return TestOutcome::failed_with("test did not fail as expected");
      if (ending.message.find(expects.text) != std::string::npos) return TestOutcome::ok();
      return TestOutcome::failed_with(fmt::format(
          "the failure did not contain the expected text\n"
          "  failure message: `{}`\n"
          "    expected text: `{}`",
          ending.message, expects.text));
  }
  return TestOutcome::failed();
}

bool execute_test(std::size_t position, const TestRecord& record,
                  const ExecutionSettings& settings, const std::shared_ptr<capture::Sink>& sink,
                  const std::function<void(FinishedTest)>& deliver) {
  using Clock = std::chrono::steady_clock;
  Handlers handlers;
  after_result_handlers = &handlers;

  capture::Scope scope(sink);
  std::optional<Clock::time_point> start;
  if (settings.timing) start = Clock::now();
  const EntryEnding ending = call_entry(record);
  scope.end();

  FinishedTest finished;
  finished.position = position;
  finished.outcome = outcome_for(record.expects_failure, ending);
  if (start) {
    finished.duration = std::chrono::duration_cast<Duration>(Clock::now() - *start);
    if (settings.timing->enforce_limits && finished.outcome.kind == TestOutcome::Kind::ok &&
        *finished.duration >= settings.timing->limits_for(record.kind).critical) {
      finished.outcome = TestOutcome::time_limit_failed();
    }
  }
  if (sink) finished.output = sink->take();
  deliver(std::move(finished));

  // Handlers registered by the handlers themselves never run, as before.
  after_result_handlers = nullptr;
  return run_after_result_handlers(record, handlers);
}

}  // namespace runner
