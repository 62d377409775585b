// The junit format: results are kept during the run and written as one
// document at the end, because the suite element carries the counts.

#include <memory>
#include <string>
#include <string_view>

#include "golden_runner/runner/console.h"
#include "golden_runner/runner/reporter.h"
#include "reporters/junit_document.h"

namespace runner {
namespace {

class JunitReporter final : public JunitCollector {
 public:
  JunitReporter(const RunOptions& options, Console& console)
      : JunitCollector(options.show_output, options.timing.has_value()),
        options_(options),
        console_(console) {}

  // A listing looks like the pretty one.
  void discovery_start() override { listing().discovery_start(); }
  void test_discovered(const TestRecord& record, std::string_view type_word) override {
    listing().test_discovered(record, type_word);
  }
  void discovery_finish(const RunTally& tally) override { listing().discovery_finish(tally); }

  void run_start(std::size_t, std::optional<std::uint64_t>) override {
    if (declared_) return;
    console_.write(kXmlDeclaration);
    declared_ = true;
  }
  void run_finish(const RunTally& tally) override {
    if (!in_rounds_) write_body(tally.failed, tally.total, tally.ignored);
  }

  // Repeated rounds make one document, as the result file does: every
  // round's cases, counted together after the last round. A document per
  // round would leave standard output unreadable to any XML reader.
  void round_start(std::size_t, std::size_t) override { in_rounds_ = true; }
  void rounds_finish(const RoundsSummary&) override {
    write_body(document_.failures(), document_.results(), document_.ignored());
  }

 private:
  // A document that lost results (its scratch file failed) is incomplete:
  // that is the report's error, which ends the run as a failed write does.
  void write_body(std::size_t failed, std::size_t total, std::size_t ignored) {
    document_.write_body(failed, total, ignored,
                         [this](std::string_view piece) { console_.write(piece); });
    if (const auto& error = document_.error()) console_.fail(*error);
  }

  Reporter& listing() {
    if (!listing_) listing_ = make_pretty_reporter(options_, console_);
    return *listing_;
  }

  RunOptions options_;  // a copy: the listing reporter refers to it
  Console& console_;
  std::unique_ptr<Reporter> listing_;
  bool declared_ = false;
  bool in_rounds_ = false;
};

}  // namespace

std::unique_ptr<Reporter> make_junit_reporter(const RunOptions& options, Console& console) {
  return std::make_unique<JunitReporter>(options, console);
}

}  // namespace runner
