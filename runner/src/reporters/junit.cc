// The junit format: results are kept during the run and written as one
// document at the end, because the suite element carries the counts.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runner/console.h"
#include "runner/reporter.h"
#include "reporters/durations.h"
#include "writers/xml.h"

namespace runner {
namespace {

// Class name for a unit test that sits at the top level.
constexpr std::string_view top_level_class = "tests";

struct CaseNames {
  std::string class_name;
  std::string test_name;
};

std::string_view trimmed(std::string_view text) {
  constexpr std::string_view space = " \t\n\r\f\v";
  const auto first = text.find_first_not_of(space);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(space) - first + 1);
}

CaseNames case_names(const TestRecord& record) {
  const std::string_view name = record.name;
  switch (record.kind) {
    case TestKind::integration: return {"integration", record.name};
    case TestKind::unit: {
      const auto split = name.rfind("::");
      if (split == std::string_view::npos) return {std::string(top_level_class), record.name};
      return {std::string(name.substr(0, split)), std::string(name.substr(split + 2))};
    }
    case TestKind::documentation: {
      const auto split = name.find(" - ");
      // A name without the separator has no class part to show.
      if (split == std::string_view::npos) break;
      return {std::string(trimmed(name.substr(0, split))),
              std::string(trimmed(name.substr(split + 3)))};
    }
    case TestKind::unknown: break;
  }
  return {"unknown", record.name};
}

struct KeptResult {
  CaseNames names;
  TestOutcome outcome;
  Duration duration;
  std::string output;
};

class JunitReporter final : public Reporter {
 public:
  JunitReporter(const RunOptions& options, Console& console)
      : options_(options), console_(console) {}

  // A listing looks like the pretty one.
  void discovery_start() override { listing().discovery_start(); }
  void test_discovered(const TestRecord& record, std::string_view type_word) override {
    listing().test_discovered(record, type_word);
  }
  void discovery_finish(const RunTally& tally) override { listing().discovery_finish(tally); }

  void run_start(std::size_t, std::optional<std::uint64_t>) override {
    console_.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  }
  void test_start(const TestRecord&, const RunTally&) override {}
  void timeout_warning(const TestRecord&) override {}

  void test_result(const TestRecord& record, const TestOutcome& outcome,
                   std::optional<Duration> duration, std::string_view output,
                   const RunTally&) override {
    results_.push_back(
        {case_names(record), outcome, duration.value_or(Duration::zero()), std::string(output)});
  }

  bool run_finish(const RunTally& tally) override {
    std::string document = "<testsuites>";
    document += "<testsuite name=\"test\" package=\"test\" id=\"0\" errors=\"0\" failures=\"" +
                std::to_string(tally.failed) + "\" tests=\"" + std::to_string(tally.total) +
                "\" skipped=\"" + std::to_string(tally.ignored) + "\" >";
    for (const KeptResult& result : results_) append_case(document, result);
    document += "<system-out/><system-err/></testsuite></testsuites>\n";
    console_.write(document);
    return tally.failed == 0;
  }

 private:
  Reporter& listing() {
    if (!listing_) listing_ = make_pretty_reporter(options_, console_);
    return *listing_;
  }

  void append_case(std::string& out, const KeptResult& result) const {
    const std::string class_name = xml_attribute(result.names.class_name);
    const std::string test_name = xml_attribute(result.names.test_name);
    const std::string time = seconds_text(result.duration);
    const auto open_case = [&](std::string_view closing) {
      out += "<testcase classname=\"" + class_name + "\" name=\"" + test_name + "\" time=\"" +
             time + "\"";
      out += closing;
    };
    const auto append_output = [&] {
      if (result.output.empty()) return;
      out += "<system-out>" + xml_cdata(result.output) + "</system-out>";
    };

    switch (result.outcome.kind) {
      case TestOutcome::Kind::ignored: return;
      case TestOutcome::Kind::ok:
        if (options_.show_output && !result.output.empty()) {
          open_case(">");
          append_output();
          out += "</testcase>";
        } else {
          open_case("/>");
        }
        return;
      case TestOutcome::Kind::failed:
        open_case(">");
        out += "<failure type=\"assert\"/>";
        append_output();
        out += "</testcase>";
        return;
      case TestOutcome::Kind::failed_with_message:
        open_case(">");
        out += "<failure message=\"" + xml_attribute(result.outcome.message) +
               "\" type=\"assert\"/>";
        append_output();
        out += "</testcase>";
        return;
      case TestOutcome::Kind::time_limit_failed:
        open_case(">");
        out += "<failure type=\"timeout\"/></testcase>";
        return;
      case TestOutcome::Kind::bench:
        out += "<testcase classname=\"benchmark::" + class_name + "\" name=\"" + test_name +
               "\" time=\"" + time + "\" />";
        return;
    }
  }

  RunOptions options_;  // a copy: the listing reporter refers to it
  Console& console_;
  std::unique_ptr<Reporter> listing_;
  std::vector<KeptResult> results_;
};

}  // namespace

std::unique_ptr<Reporter> make_junit_reporter(const RunOptions& options, Console& console) {
  return std::make_unique<JunitReporter>(options, console);
}

}  // namespace runner
