#pragma once

// The JUnit document of a run, built from the results kept so far. The
// junit format writes it once at the end; the result file rewrites it after
// every result.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runner/reporter.h"

namespace runner {

inline constexpr std::string_view kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// What the result file's document holds beyond the junit format's, for CI
// dashboards: the suite named after the program, and a message on every
// failure (the first line of the failure's message).
struct JunitDetails {
  std::string suite_name = "test";  // the suite's name and package
  bool failure_messages = false;
};

class JunitDocument {
 public:
  explicit JunitDocument(bool show_output, JunitDetails details = {})
      : show_output_(show_output), details_(std::move(details)) {}

  void add(const TestRecord& record, const TestOutcome& outcome, Duration duration,
           std::string_view output);

  // Everything after the declaration, with the suite's counts, ending in
  // the document's only line break.
  std::string body(std::size_t failed, std::size_t total, std::size_t ignored) const;

 private:
  struct CaseNames {
    std::string class_name;
    std::string test_name;
  };
  struct KeptResult {
    CaseNames names;
    TestOutcome outcome;
    Duration duration;
    std::string output;
  };

  static CaseNames case_names(const TestRecord& record);
  void append_case(std::string& out, const KeptResult& result) const;

  bool show_output_;
  JunitDetails details_;
  std::vector<KeptResult> results_;
};

// What both junit reporters share: every result goes into the document;
// the start of a test and the long-running warning show nowhere.
class JunitCollector : public Reporter {
 public:
  void test_start(const TestRecord&, const RunTally&) override {}
  void timeout_warning(const TestRecord&) override {}
  void test_result(const TestRecord& record, const TestOutcome& outcome,
                   std::optional<Duration> duration, std::string_view output,
                   const RunTally&) override {
    // A duration is there whenever it was measured; the junit format
    // shows it with timing only (time="0" otherwise).
    const Duration shown = real_durations_ ? duration.value_or(Duration::zero()) : Duration::zero();
    document_.add(record, outcome, shown, output);
    result_kept(outcome);
  }

 protected:
  JunitCollector(bool show_output, bool real_durations, JunitDetails details = {})
      : document_(show_output, std::move(details)), real_durations_(real_durations) {}
  // Called after each result went into the document.
  virtual void result_kept(const TestOutcome&) {}

  JunitDocument document_;

 private:
  bool real_durations_;
};

// A whole document that is replaced at every write (the result file).
class DocumentWriter {
 public:
  virtual ~DocumentWriter() = default;
  virtual void replace(std::string_view document) = 0;
};

// The junit document of a run, written whole through `writer` when the run
// starts and after every result, so that it is complete at any moment. It
// holds every test's real duration, a message on each failure, and the
// suite named `suite_name` (the program's name).
std::unique_ptr<Reporter> make_junit_file_reporter(const RunOptions& options,
                                                   DocumentWriter& writer,
                                                   std::string suite_name = "test");

}  // namespace runner
