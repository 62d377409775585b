#pragma once

// The JUnit document of a run, built from the results kept so far. The
// junit format writes it once at the end; the result file rewrites it after
// every result.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "golden_runner/platform/result.h"
#include "golden_runner/runner/reporter.h"
#include "reporters/result_spool.h"
#include "writers/text_sink.h"

namespace runner {

inline constexpr std::string_view kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// What the result file's document holds beyond the junit format's, for CI
// dashboards: the suite named after the program, a message on every
// failure (the line that names the failed check, else the first line of the
// failure's message), class names that say where each test comes from (its
// source file, "tests.golden_vesk.cases" for tests/golden_vesk/cases.cc),
// and the suite's time.
struct JunitDetails {
  std::string suite_name = "test";  // the suite's name and package
  bool failure_messages = false;
  bool source_class_names = false;
};

class JunitDocument {
 public:
  explicit JunitDocument(bool show_output, JunitDetails details = {})
      : show_output_(show_output), details_(std::move(details)) {}

  // Renders the result's element (none for an ignored test) into the
  // document's spool.
  void add(const TestRecord& record, const TestOutcome& outcome, Duration duration,
           const LargeText& output);

  // Writes everything after the declaration, with the suite's counts,
  // ending in the document's only line break, to `sink` in pieces.
  void write_body(std::size_t failed, std::size_t total, std::size_t ignored, const TextSink& sink);
  // The same as one text (for small documents and tests).
  std::string body(std::size_t failed, std::size_t total, std::size_t ignored);
  // How many bytes write_body would write.
  std::uint64_t body_size(std::size_t failed, std::size_t total, std::size_t ignored) const;

  // The testsuite element's time attribute; none until it is set.
  void set_suite_time(Duration time) { suite_time_ = time; }

  // Counts of the results added so far: the counts that match the
  // elements the document holds at this moment.
  std::size_t results() const { return results_; }
  std::size_t failures() const { return failures_; }
  std::size_t ignored() const { return ignored_; }

  // The first error of the spool: the document would be incomplete.
  const std::optional<platform::Error>& error() const { return cases_.error(); }

 private:
  struct CaseNames {
    std::string class_name;
    std::string test_name;
  };

  CaseNames case_names(const TestRecord& record) const;
  std::string suite_start(std::size_t failed, std::size_t total, std::size_t ignored) const;
  void append_case(const CaseNames& names, const TestOutcome& outcome, Duration duration,
                   const LargeText& output);
  void append_retries(const TestOutcome& outcome);
  void append_cdata(const LargeText& output);

  bool show_output_;
  JunitDetails details_;
  std::optional<Duration> suite_time_;
  ResultSpool cases_;  // the testcase elements so far
  std::size_t results_ = 0;
  std::size_t failures_ = 0;
  std::size_t ignored_ = 0;
};

// What both junit reporters share: every result goes into the document;
// the start of a test and the long-running warning show nowhere.
class JunitCollector : public Reporter {
 public:
  void test_start(const TestRecord&, const RunTally&) override {}
  void timeout_warning(const TestRecord&) override {}
  void test_result(const TestRecord& record, const TestOutcome& outcome,
                   std::optional<Duration> duration, const LargeText& output,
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
  // The document, handed to its argument in pieces.
  using Content = std::function<void(const TextSink&)>;

  virtual ~DocumentWriter() = default;
  virtual void replace(const Content& content) = 0;
  // Whether each document written stays readable until the next one: not
  // so for a stream (a device, a FIFO), which takes one document, the last.
  virtual bool keeps_each_document() const = 0;
  // Keeps an error met while making a document: the file is not complete.
  virtual void fail(platform::Error error) = 0;
};

// How much a result file may be rewritten beyond three times its final
// size: small documents are rewritten after every result.
inline constexpr std::uint64_t kRewriteAllowance = std::uint64_t{1} << 20;

// The junit document of a run, written whole through `writer` when the run
// starts, after results and at the end, so that it is complete and its
// counts match its elements at any moment. A result is written at once
// while the bytes written so far are at most the document's size plus
// kRewriteAllowance; otherwise it waits for later results: the bytes
// written over a run stay within three times the final size plus the
// allowance, and a killed run's file holds at least half of the document
// it would have had. It holds every test's real duration, a message on each
// failure, and the suite named `suite_name` (the program's name).
std::unique_ptr<Reporter> make_junit_file_reporter(
    const RunOptions& options, DocumentWriter& writer, std::string suite_name = "test",
    std::uint64_t rewrite_allowance = kRewriteAllowance);

}  // namespace runner
