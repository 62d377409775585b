// The junit document as a result file beside any console format. CI systems
// read it even when the run was killed or hung, so it is written whole after
// every result, with the counts of the results so far.

#include <memory>
#include <string>

#include "reporters/junit_document.h"

namespace runner {
namespace {

class JunitFileReporter final : public JunitCollector {
 public:
  JunitFileReporter(const RunOptions& options, DocumentWriter& writer, std::string suite_name)
      : JunitCollector(options.show_output, /*real_durations=*/true,
                       JunitDetails{std::move(suite_name), /*failure_messages=*/true}),
        writer_(writer) {}

  // A listing has no result file.
  void discovery_start() override {}
  void test_discovered(const TestRecord&, std::string_view) override {}
  void discovery_finish(const RunTally&) override {}

  // Repeated rounds add up in one document: every round's cases.
  void run_start(std::size_t count, std::optional<std::uint64_t>) override {
    total_ += count;
    write(failed_, ignored_);
  }

  void result_kept(const TestOutcome& outcome) override {
    if (outcome.is_failure()) ++failed_;
    if (outcome.kind == TestOutcome::Kind::ignored) ++ignored_;
    write(failed_, ignored_);
  }

  bool run_finish(const RunTally& tally) override {
    write(failed_, ignored_);
    return tally.failed == 0;
  }

 private:
  void write(std::size_t failed, std::size_t ignored) {
    std::string whole(kXmlDeclaration);
    whole += document_.body(failed, total_, ignored);
    writer_.replace(whole);
  }

  DocumentWriter& writer_;
  std::size_t total_ = 0;
  std::size_t failed_ = 0;
  std::size_t ignored_ = 0;
};

}  // namespace

std::unique_ptr<Reporter> make_junit_file_reporter(const RunOptions& options,
                                                   DocumentWriter& writer,
                                                   std::string suite_name) {
  return std::make_unique<JunitFileReporter>(options, writer, std::move(suite_name));
}

}  // namespace runner
