#include "test_execution.h"

#include <chrono>
#include <exception>
#include <vector>

#include <fmt/format.h>

#include "capture.h"
#include "failure_catching.h"

namespace runner {
namespace {

thread_local std::vector<std::function<void()>> after_result_handlers;

EntryEnding call_entry(const TestRecord& record) {
  std::optional<std::string> returned;
  auto raised = catch_failure(record, [&] { returned = record.entry(); });
  if (raised) return {EntryEnding::Kind::raised, std::move(*raised)};
  if (returned) return {EntryEnding::Kind::returned_failure, std::move(*returned)};
  return {};
}

bool run_after_result_handlers(const TestRecord& record) {
  std::vector<std::function<void()>> handlers;
  handlers.swap(after_result_handlers);
  bool raised = false;
  for (auto handler = handlers.rbegin(); handler != handlers.rend(); ++handler) {
    if (catch_failure(record, *handler)) raised = true;
  }
  return raised;
}

}  // namespace

void after_test_result(std::function<void()> handler) {
  after_result_handlers.push_back(std::move(handler));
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
                  const ExecutionSettings& settings,
                  const std::function<void(FinishedTest)>& deliver) {
  using Clock = std::chrono::steady_clock;
  after_result_handlers.clear();

  std::shared_ptr<capture::Sink> sink;
  if (settings.capture) sink = std::make_shared<capture::Sink>();
  capture::Scope scope(sink);
  std::optional<Clock::time_point> start;
  if (settings.timing) start = Clock::now();
  const EntryEnding ending = call_entry(record);
  scope.end();

  FinishedTest finished;
  finished.position = position;
  finished.record = record;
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

  return run_after_result_handlers(record);
}

}  // namespace runner
