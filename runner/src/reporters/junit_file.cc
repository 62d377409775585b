// The junit document as a result file beside any console format. CI systems
// read it even when the run was killed or hung, so it is written whole at
// the start, after results and at the end, each time with the counts of the
// elements it holds.

#include <cstdint>
#include <memory>
#include <string>

#include "reporters/junit_document.h"

namespace runner {
namespace {

class JunitFileReporter final : public JunitCollector {
 public:
  JunitFileReporter(const RunOptions& options, DocumentWriter& writer, std::string suite_name,
                    std::uint64_t rewrite_allowance)
      : JunitCollector(options.show_output, /*real_durations=*/true,
                       JunitDetails{std::move(suite_name), /*failure_messages=*/true,
                                    /*source_class_names=*/true}),
        writer_(writer),
        allowance_(rewrite_allowance) {}

  // A listing has no result file.
  void discovery_start() override {}
  void test_discovered(const TestRecord&, std::string_view) override {}
  void discovery_finish(const RunTally&) override {}

  // Repeated rounds add up in one document: every round's cases, counted
  // as they come.
  void run_start(std::size_t, std::optional<std::uint64_t>) override { write_so_far(); }

  void result_kept(const TestOutcome&) override {
    const std::uint64_t size =
        kXmlDeclaration.size() +
        document_.body_size(document_.failures(), document_.results(), document_.ignored());
    if (written_ <= size + allowance_) write_so_far();
  }

  void run_finish(const RunTally& tally) override {
    // Rounds add up, as their cases do.
    elapsed_ += tally.elapsed;
    document_.set_suite_time(elapsed_);
    write(document_.failures(), document_.results(), document_.ignored(), true);
  }

 private:
  // The document of the results so far, counted as they are.
  void write_so_far() {
    write(document_.failures(), document_.results(), document_.ignored(), false);
  }

  void write(std::size_t failed, std::size_t total, std::size_t ignored, bool last) {
    if (!last && !writer_.keeps_each_document()) return;
    writer_.replace([&](const TextSink& sink) {
      sink(kXmlDeclaration);
      written_ += kXmlDeclaration.size();
      document_.write_body(failed, total, ignored, [&](std::string_view piece) {
        written_ += piece.size();
        sink(piece);
      });
    });
    if (const auto& error = document_.error()) writer_.fail(*error);
  }

  DocumentWriter& writer_;
  const std::uint64_t allowance_;
  std::uint64_t written_ = 0;  // bytes handed to the writer over the run
  Duration elapsed_{};         // of the rounds finished so far
};

}  // namespace

std::unique_ptr<Reporter> make_junit_file_reporter(const RunOptions& options,
                                                   DocumentWriter& writer, std::string suite_name,
                                                   std::uint64_t rewrite_allowance) {
  return std::make_unique<JunitFileReporter>(options, writer, std::move(suite_name),
                                             rewrite_allowance);
}

}  // namespace runner
