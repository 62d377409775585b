#pragma once

// Test support for the console formats: text collected from a Console,
// records, a tally kept the way the runner keeps it, and approved copies.

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "runner/console.h"
#include "runner/reporter.h"

namespace runner::console_testing {

class StringOutput final : public Output {
 public:
  explicit StringOutput(std::string& text) : text_(text) {}
  platform::Result<void> write(std::string_view bytes) override {
    text_.append(bytes);
    return {};
  }

 private:
  std::string& text_;
};

// Colour sequences that stay readable in an approved copy.
inline platform::TerminalColours marker_colours() {
  return platform::TerminalColours("<red>", "<green>", "<yellow>", "<cyan>", "</>");
}

struct CollectedConsole {
  explicit CollectedConsole(bool colour = false)
      : console(std::make_unique<StringOutput>(text),
                colour ? std::optional(marker_colours()) : std::nullopt) {}
  std::string text;
  Console console;
};

inline TestRecord make_record(std::string name) {
  TestRecord record;
  record.name = std::move(name);
  record.kind = TestKind::integration;
  return record;
}

inline TestRecord make_ignored(std::string name, std::optional<std::string> message) {
  TestRecord record = make_record(std::move(name));
  record.ignore = true;
  record.ignore_message = std::move(message);
  return record;
}

// Drives a reporter through a run and keeps the tally as the runner does.
class RunDriver {
 public:
  RunDriver(Reporter& reporter, std::size_t total, std::size_t concurrency,
            std::optional<std::uint64_t> seed = std::nullopt)
      : reporter_(reporter) {
    tally_.total = total;
    tally_.concurrency = concurrency;
    reporter_.run_start(total, seed);
  }

  void start(const TestRecord& record) { reporter_.test_start(record, tally_); }

  // Delivers a result and counts it.
  void result(const TestRecord& record, const TestOutcome& outcome, std::string output = {},
              std::optional<Duration> duration = std::nullopt) {
    reporter_.test_result(record, outcome, duration, output, tally_);
    TestResultEntry entry{record, std::move(output)};
    switch (outcome.kind) {
      case TestOutcome::Kind::ok:
        ++tally_.passed;
        tally_.passes.push_back(std::move(entry));
        break;
      case TestOutcome::Kind::failed:
        ++tally_.failed;
        tally_.failures.push_back(std::move(entry));
        break;
      case TestOutcome::Kind::failed_with_message:
        ++tally_.failed;
        entry.output += "note: " + outcome.message;
        tally_.failures.push_back(std::move(entry));
        break;
      case TestOutcome::Kind::time_limit_failed:
        ++tally_.failed;
        tally_.time_failures.push_back(std::move(entry));
        break;
      case TestOutcome::Kind::ignored:
        ++tally_.ignored;
        tally_.ignores.push_back(std::move(entry));
        break;
      case TestOutcome::Kind::bench:
        ++tally_.measured;
        break;
    }
  }

  // Start and result at once, as a run reports every test.
  void run(const TestRecord& record, const TestOutcome& outcome, std::string output = {},
           std::optional<Duration> duration = std::nullopt) {
    start(record);
    result(record, outcome, std::move(output), duration);
  }

  bool finish(Duration elapsed, std::size_t filtered_out = 0) {
    tally_.elapsed = elapsed;
    tally_.filtered_out = filtered_out;
    return reporter_.run_finish(tally_);
  }

  RunTally& tally() { return tally_; }

 private:
  Reporter& reporter_;
  RunTally tally_;
};

// Compares `actual` with the approved copy testdata/<name>. With
// RUNNER_APPROVE=1 in the environment the copy is written instead.
inline void expect_approved(const std::string& name, const std::string& actual) {
  const std::string path = std::string(RUNNER_TESTDATA_DIR) + "/" + name;
  if (const char* approve = std::getenv("RUNNER_APPROVE"); approve && std::string(approve) == "1") {
    std::ofstream(path, std::ios::binary) << actual;
    return;
  }
  std::ifstream file(path, std::ios::binary);
  ASSERT_TRUE(file) << "no approved copy " << path << " (run with RUNNER_APPROVE=1 to write it)";
  std::ostringstream approved;
  approved << file.rdbuf();
  EXPECT_EQ(actual, approved.str()) << "differs from " << path;
}

}  // namespace runner::console_testing
