#include "test_execution.h"

#include <chrono>
#include <exception>
#include <vector>

#include <fmt/format.h>

#include "capture.h"
#include "failure_catching.h"
#include "golden_runner/platform/file.h"
#include "golden_runner/runner/bench.h"
#include "golden_runner/runner/text.h"

namespace runner {
namespace {

using Handlers = std::vector<std::function<void()>>;

// The handlers of the test running on this thread, kept by execute_test. A
// pointer, so that no thread_local needs a destructor: with emulated TLS
// (mingw) such destructors may run after the thread's storage is gone.
thread_local Handlers* after_result_handlers = nullptr;

// Points after_result_handlers at a test's list while the test runs.
class HandlersInPlace {
 public:
  explicit HandlersInPlace(Handlers& handlers) : previous_(after_result_handlers) {
    after_result_handlers = &handlers;
  }
  ~HandlersInPlace() { after_result_handlers = previous_; }
  HandlersInPlace(const HandlersInPlace&) = delete;
  HandlersInPlace& operator=(const HandlersInPlace&) = delete;

 private:
  Handlers* previous_;
};

// Calls the entry, or measures the benchmark body through `bencher`.
EntryEnding call_entry(const TestRecord& record, Bencher* bencher) {
  // What the call needs, captured as one pointer: std::function keeps that
  // in place, where three captures would cost a trivial test an allocation.
  struct Call {
    const TestRecord& record;
    Bencher* bencher;
    std::optional<std::string> returned;
  } call{record, bencher, std::nullopt};
  // Only an expected text is looked for in a raised failure's message.
  const bool keep_message = record.expects_failure.mode == ExpectsFailure::Mode::yes_with_text;
  auto raised = catch_failure(
      record,
      [&call] {
        if (call.bencher != nullptr) {
          call.record.bench_entry(*call.bencher);
        } else {
          call.returned = call.record.entry();
        }
      },
      keep_message);
  if (raised) return {EntryEnding::Kind::raised, std::move(*raised)};
  if (call.returned) return {EntryEnding::Kind::returned_failure, std::move(*call.returned)};
  return {};
}

// Handlers registered while these run are dropped, as after any test.
bool run_after_result_handlers(const TestRecord& record, Handlers& registered) {
  Handlers handlers;
  handlers.swap(registered);
  bool raised = false;
  for (auto handler = handlers.rbegin(); handler != handlers.rend(); ++handler) {
    if (catch_failure(record, *handler, false)) raised = true;
  }
  return raised;
}

}  // namespace

void after_test_result(std::function<void()> handler) {
  if (after_result_handlers != nullptr) after_result_handlers->push_back(std::move(handler));
}

TestOutcome outcome_for(const ExpectsFailure& expects, const EntryEnding& ending) {
  const bool failed = ending.kind != EntryEnding::Kind::returned;
  switch (expects.mode) {
    case ExpectsFailure::Mode::no:
      return failed ? TestOutcome::failed(first_line(ending.message)) : TestOutcome::ok();
    case ExpectsFailure::Mode::yes:
      return failed ? TestOutcome::ok() : TestOutcome::failed_with("test did not fail as expected");
    case ExpectsFailure::Mode::yes_with_text:
      if (!failed) return TestOutcome::failed_with("test did not fail as expected");
      if (ending.message.find(expects.text) != std::string::npos) return TestOutcome::ok();
      return TestOutcome::failed_with(
          fmt::format("the failure did not contain the expected text\n"
                      "  failure message: `{}`\n"
                      "    expected text: `{}`",
                      ending.message, expects.text));
  }
  return TestOutcome::failed();
}

// A returned failure message goes where the test's output goes (its
// capture, else standard error), in the words a program uses for the error
// that ends it, so that every report shows it.
void show_returned_failure(const std::shared_ptr<capture::Sink>& sink, const std::string& message) {
  if (sink) {
    sink->append({"Error: ", message, "\n"});
    return;
  }
  platform::write_to_stderr("Error: " + message + "\n");
}

bool execute_test(std::size_t position, const TestRecord& record, const ExecutionSettings& settings,
                  const std::shared_ptr<capture::Sink>& sink,
                  const std::function<void(FinishedTest)>& deliver) {
  using Clock = std::chrono::steady_clock;
  Handlers registered;
  const HandlersInPlace in_place(registered);

  capture::Scope scope(sink);
  std::optional<Clock::time_point> start;
  if (settings.timing || settings.measure_durations) start = Clock::now();
  std::optional<Bencher> bencher;
  if (settings.measure_benchmarks && record.is_benchmark()) bencher.emplace(Bencher::Mode::measure);
  const EntryEnding ending = call_entry(record, bencher ? &*bencher : nullptr);
  scope.end();
  if (ending.kind == EntryEnding::Kind::returned_failure)
    show_returned_failure(sink, ending.message);

  FinishedTest finished;
  finished.position = position;
  finished.outcome = outcome_for(record.expects_failure, ending);
  if (bencher && finished.outcome.kind == TestOutcome::Kind::ok) {
    finished.outcome = TestOutcome::measured(bencher->figures().value_or(BenchFigures{}));
  }
  if (start) {
    finished.duration = std::chrono::duration_cast<Duration>(Clock::now() - *start);
    if (settings.timing && settings.timing->enforce_limits &&
        finished.outcome.kind == TestOutcome::Kind::ok &&
        *finished.duration >= settings.timing->limits_for(record.kind).critical) {
      finished.outcome = TestOutcome::time_limit_failed();
    }
  }
  if (sink) finished.output = sink->take();
  deliver(std::move(finished));

  const bool raised = run_after_result_handlers(record, registered);
  registered.clear();
  return raised;
}

}  // namespace runner
