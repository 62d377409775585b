#include "reporters/junit_document.h"

#include <string>

#include "reporters/durations.h"
#include "runner/text.h"
#include "writers/xml.h"

namespace runner {
namespace {

// Class name for a unit test that sits at the top level.
constexpr std::string_view top_level_class = "tests";

std::string_view trimmed(std::string_view text) {
  constexpr std::string_view space = " \t\n\r\f\v";
  const auto first = text.find_first_not_of(space);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(space) - first + 1);
}

// The failed attempts of a retried test: flakyFailure elements when it
// passed in the end, rerunFailure elements when it did not (the elements
// that the JUnit schema and its readers know for retried tests).
std::string retry_elements(const TestOutcome& outcome) {
  std::string elements;
  const std::string_view element = outcome.flaky ? "flakyFailure" : "rerunFailure";
  for (const FailedAttempt& attempt : outcome.failed_attempts) {
    std::string_view message = attempt.failure_line;
    if (attempt.timed_out) {
      message = "time limit exceeded";
    } else if (message.empty()) {
      message = "the test failed";
    }
    elements += "<" + std::string(element) + " message=\"" + xml_attribute(message) +
                "\" type=\"" + (attempt.timed_out ? "timeout" : "assert") + "\"";
    if (attempt.output.empty()) {
      elements += "/>";
    } else {
      elements += "><system-out>" + xml_cdata(attempt.output) + "</system-out></" +
                  std::string(element) + ">";
    }
  }
  return elements;
}

}  // namespace

JunitDocument::CaseNames JunitDocument::case_names(const TestRecord& record) {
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

void JunitDocument::add(const TestRecord& record, const TestOutcome& outcome, Duration duration,
                        std::string_view output) {
  results_.push_back({case_names(record), outcome, duration, std::string(output)});
}

std::string JunitDocument::body(std::size_t failed, std::size_t total,
                                std::size_t ignored) const {
  std::string document = "<testsuites>";
  const std::string suite_name = xml_attribute(details_.suite_name);
  document += "<testsuite name=\"" + suite_name + "\" package=\"" + suite_name +
              "\" id=\"0\" errors=\"0\" failures=\"" +
              std::to_string(failed) + "\" tests=\"" + std::to_string(total) + "\" skipped=\"" +
              std::to_string(ignored) + "\" >";
  for (const KeptResult& result : results_) append_case(document, result);
  document += "<system-out/><system-err/></testsuite></testsuites>\n";
  return document;
}

void JunitDocument::append_case(std::string& out, const KeptResult& result) const {
  const std::string class_name = xml_attribute(result.names.class_name);
  const std::string test_name = xml_attribute(result.names.test_name);
  const std::string time = seconds_text(result.duration);
  const auto open_case = [&](std::string_view closing) {
    out += "<testcase classname=\"" + class_name + "\" name=\"" + test_name + "\" time=\"" +
           time + "\"";
    out += closing;
  };
  const auto append_output = [&] {
    out += retry_elements(result.outcome);
    if (result.output.empty()) return;
    out += "<system-out>" + xml_cdata(result.output) + "</system-out>";
  };

  switch (result.outcome.kind) {
    case TestOutcome::Kind::ignored: return;
    case TestOutcome::Kind::ok:
      if (show_output_ && !result.output.empty()) {
        open_case(">");
        append_output();
        out += "</testcase>";
      } else if (!result.outcome.failed_attempts.empty()) {
        open_case(">");
        out += retry_elements(result.outcome);
        out += "</testcase>";
      } else {
        open_case("/>");
      }
      return;
    case TestOutcome::Kind::failed:
      open_case(">");
      if (details_.failure_messages) {
        const std::string_view line = result.outcome.failure_line;
        out += "<failure message=\"" + xml_attribute(line.empty() ? "the test failed" : line) +
               "\" type=\"assert\"/>";
      } else {
        out += "<failure type=\"assert\"/>";
      }
      append_output();
      out += "</testcase>";
      return;
    case TestOutcome::Kind::failed_with_message:
      open_case(">");
      // The result file carries one line, as for every other failure.
      out += "<failure message=\"" +
             xml_attribute(details_.failure_messages ? first_line(result.outcome.message)
                                                     : result.outcome.message) +
             "\" type=\"assert\"/>";
      append_output();
      out += "</testcase>";
      return;
    case TestOutcome::Kind::time_limit_failed:
      open_case(">");
      out += details_.failure_messages
                 ? "<failure message=\"time limit exceeded\" type=\"timeout\"/>"
                 : "<failure type=\"timeout\"/>";
      out += retry_elements(result.outcome) + "</testcase>";
      return;
    case TestOutcome::Kind::bench:
      out += "<testcase classname=\"benchmark::" + class_name + "\" name=\"" + test_name +
             "\" time=\"" + time + "\" />";
      return;
  }
}

}  // namespace runner
