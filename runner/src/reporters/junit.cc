// The junit format: results are kept during the run and written as one
// document at the end, because the suite element carries the counts.

#include <memory>
#include <string>
#include <string_view>

#include "reporters/junit_document.h"
#include "runner/console.h"
#include "runner/reporter.h"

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
    console_.write(kXmlDeclaration);
  }
  bool run_finish(const RunTally& tally) override {
    document_.write_body(tally.failed, tally.total, tally.ignored,
                         [this](std::string_view piece) { console_.write(piece); });
    // A document that lost results (its scratch file failed) is no success.
    return tally.failed == 0 && !document_.error();
  }

 private:
  Reporter& listing() {
    if (!listing_) listing_ = make_pretty_reporter(options_, console_);
    return *listing_;
  }

  RunOptions options_;  // a copy: the listing reporter refers to it
  Console& console_;
  std::unique_ptr<Reporter> listing_;
};

}  // namespace

std::unique_ptr<Reporter> make_junit_reporter(const RunOptions& options, Console& console) {
  return std::make_unique<JunitReporter>(options, console);
}

}  // namespace runner
