/*
 * Makes two reporters look like one. Calls are passed on synchronously, so the first reporter has
 * finished with an event before the second sees it, and an exception from the first keeps the
 * event from the second. The wrapper holds no state besides the two reporters it owns, so fan-outs
 * can be nested to serve more than two.
 */
#include "reporters/fan_out.h"

#include <utility>

namespace runner {
namespace {

// Both pointers are used unchecked and must not be null. An event that gets a default body in
// Reporter needs an override here as well, or neither reporter receives it.
class FanOutReporter final : public Reporter {
 public:
  FanOutReporter(std::unique_ptr<Reporter> first, std::unique_ptr<Reporter> second)
      : first_(std::move(first)), second_(std::move(second)) {}

  void discovery_start() override {
    first_->discovery_start();
    second_->discovery_start();
  }
  void test_discovered(const TestRecord& record, std::string_view type_word) override {
    first_->test_discovered(record, type_word);
    second_->test_discovered(record, type_word);
  }
  void discovery_finish(const RunTally& tally) override {
    first_->discovery_finish(tally);
    second_->discovery_finish(tally);
  }
  void run_start(std::size_t count, std::optional<std::uint64_t> seed) override {
    first_->run_start(count, seed);
    second_->run_start(count, seed);
  }
  void test_start(const TestRecord& record, const RunTally& tally) override {
    first_->test_start(record, tally);
    second_->test_start(record, tally);
  }
  void timeout_warning(const TestRecord& record) override {
    first_->timeout_warning(record);
    second_->timeout_warning(record);
  }
  // Both reporters get the same const reference to `output`, so a large text is not copied for the
  // second one.
  void test_result(const TestRecord& record, const TestOutcome& outcome,
                   std::optional<Duration> duration, const LargeText& output,
                   const RunTally& tally) override {
    first_->test_result(record, outcome, duration, output, tally);
    second_->test_result(record, outcome, duration, output, tally);
  }
  void run_finish(const RunTally& tally) override {
    first_->run_finish(tally);
    second_->run_finish(tally);
  }
  void round_start(std::size_t round, std::size_t rounds) override {
    first_->round_start(round, rounds);
    second_->round_start(round, rounds);
  }
  void rounds_finish(const RoundsSummary& summary) override {
    first_->rounds_finish(summary);
    second_->rounds_finish(summary);
  }

 private:
  // Members are destroyed in reverse order, so second_ goes before first_.
  std::unique_ptr<Reporter> first_;
  std::unique_ptr<Reporter> second_;
};

}  // namespace

std::unique_ptr<Reporter> make_fan_out_reporter(std::unique_ptr<Reporter> first,
                                                std::unique_ptr<Reporter> second) {
  return std::make_unique<FanOutReporter>(std::move(first), std::move(second));
}

}  // namespace runner
