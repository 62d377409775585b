/*
 * Renders each test result to a testcase element as it arrives and keeps the elements in a spool,
 * to be wrapped in a suite element on demand. add counts the result, picks its class and test name
 * by the record's kind and appends the element; write_body then puts a freshly made opening with
 * the caller's counts before the spooled elements and a fixed ending after them. No element
 * depends on the counts, so the document can be written again after more results. The XML
 * declaration is left to the caller.
 */
#include "reporters/junit_document.h"

#include <string>

#include "golden_runner/runner/text.h"
#include "reporters/durations.h"
#include "writers/text_sink.h"
#include "writers/xml.h"

namespace runner {
namespace {

// Shared by write_body and body_size, so that the size always covers the ending that is written.
constexpr std::string_view kSuiteEnd = "<system-out/><system-err/></testsuite></testsuites>\n";

// Class name for a unit test that sits at the top level.
constexpr std::string_view top_level_class = "tests";

// The result points into `text` and must not outlive it. "  a b " gives "a b": first is 2, the
// last other character is at 4, so the length is 3. Text of spaces alone gives an empty view.
std::string_view trimmed(std::string_view text) {
  constexpr std::string_view space = " \t\n\r\f\v";
  const auto first = text.find_first_not_of(space);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(space) - first + 1);
}

// "tests/golden_vesk/cases.cc" as "tests.golden_vesk.cases".
std::string source_class_name(std::string_view source_path) {
  // A dot counts as the start of an extension only after the last separator: "a.b/cases" keeps all
  // its parts and becomes "a.b.cases", while "cases.cc" becomes "cases".
  const std::size_t file = source_path.find_last_of("/\\");
  const std::size_t extension = source_path.rfind('.');
  if (extension != std::string_view::npos && (file == std::string_view::npos || extension > file)) {
    source_path = source_path.substr(0, extension);
  }
  std::string name(source_path);
  for (char& c : name) {
    if (c == '/' || c == '\\') c = '.';
  }
  return name;
}

}  // namespace

JunitDocument::CaseNames JunitDocument::case_names(const TestRecord& record) const {
  // Unit and documentation tests keep the names made from their own text even when source class
  // names are on. A record without a source path falls through to the names by kind.
  if (details_.source_class_names && !record.source_path.empty() && record.kind != TestKind::unit &&
      record.kind != TestKind::documentation) {
    return {source_class_name(record.source_path), record.name};
  }
  const std::string_view name = record.name;
  switch (record.kind) {
    case TestKind::integration:
      return {"integration", record.name};
    case TestKind::unit: {
      // Splits at the last separator: "a::b::c" gives class "a::b" and test "c".
      const auto split = name.rfind("::");
      if (split == std::string_view::npos) return {std::string(top_level_class), record.name};
      return {std::string(name.substr(0, split)), std::string(name.substr(split + 2))};
    }
    case TestKind::documentation: {
      // Splits at the first separator, so a later one stays in the test name: "a - b - c" gives
      // class "a" and test "b - c".
      const auto split = name.find(" - ");
      // A name without the separator has no class part to show.
      if (split == std::string_view::npos) break;
      return {std::string(trimmed(name.substr(0, split))),
              std::string(trimmed(name.substr(split + 3)))};
    }
    case TestKind::unknown:
      break;
  }
  return {"unknown", record.name};
}

void JunitDocument::add(const TestRecord& record, const TestOutcome& outcome, Duration duration,
                        const LargeText& output) {
  // Counts every result, also an ignored one that gets no element: three results with one ignored
  // make tests="3" skipped="1" over two testcase elements.
  ++results_;
  if (outcome.is_failure()) ++failures_;
  if (outcome.kind == TestOutcome::Kind::ignored) ++ignored_;
  append_case(case_names(record), outcome, duration, output);
}

std::string JunitDocument::suite_start(std::size_t failed, std::size_t total,
                                       std::size_t ignored) const {
  // Escaped here once, since the name goes into two attributes.
  const std::string suite_name = xml_attribute(details_.suite_name);
  return "<testsuites><testsuite name=\"" + suite_name + "\" package=\"" + suite_name +
         "\" id=\"0\" errors=\"0\" failures=\"" + std::to_string(failed) + "\" tests=\"" +
         std::to_string(total) + "\" skipped=\"" + std::to_string(ignored) + "\"" +
         (suite_time_ ? " time=\"" + seconds_text(*suite_time_) + "\"" : std::string()) + " >";
}

void JunitDocument::write_body(std::size_t failed, std::size_t total, std::size_t ignored,
                               const TextSink& sink) {
  // The order is that of the XML: the spooled elements are only well-formed between the opening
  // and the ending.
  sink(suite_start(failed, total, ignored));
  cases_.read_back(sink);
  sink(kSuiteEnd);
}

std::uint64_t JunitDocument::body_size(std::size_t failed, std::size_t total,
                                       std::size_t ignored) const {
  // The opening is really built, because its length changes with its values: going from 9 to 10
  // tests adds a byte. A part added to write_body must be added here too.
  return suite_start(failed, total, ignored).size() + cases_.size() + kSuiteEnd.size();
}

std::string JunitDocument::body(std::size_t failed, std::size_t total, std::size_t ignored) {
  std::string document;
  write_body(failed, total, ignored, [&document](std::string_view piece) { document += piece; });
  return document;
}

// Output as CDATA, escaped into the spool piece by piece: never held whole
// twice. Its body is what the spool may cut when its scratch file fails.
void JunitDocument::append_cdata(const LargeText& output) {
  // The marks and the body take different ways into the spool, so that a cut can shorten the
  // output but not leave the CDATA section without its end.
  write_large_xml_cdata(
      output, [this](std::string_view marks) { cases_.append(marks); },
      [this](std::string_view piece) { cases_.append_cuttable(piece); });
}

// The failed attempts of a retried test: flakyFailure elements when it
// passed in the end, rerunFailure elements when it did not (the elements
// that the JUnit schema and its readers know for retried tests).
void JunitDocument::append_retries(const TestOutcome& outcome) {
  const std::string element = outcome.flaky ? "flakyFailure" : "rerunFailure";
  for (const FailedAttempt& attempt : outcome.failed_attempts) {
    // A timeout goes before any failure line the attempt has, and the fixed text stands in when
    // there is neither, so the message is never empty.
    std::string_view message = attempt.failure_line;
    if (attempt.timed_out) {
      message = "time limit exceeded";
    } else if (message.empty()) {
      message = "the test failed";
    }
    // The start tag is left open here: it ends in "/>" for an attempt without output and in ">"
    // when a system-out element follows.
    cases_.append("<" + element + " message=\"" + xml_attribute(message) + "\" type=\"" +
                  (attempt.timed_out ? "timeout" : "assert") + "\"");
    if (attempt.output.empty()) {
      cases_.append("/>");
    } else {
      cases_.append("><system-out>");
      append_cdata(attempt.output);
      cases_.append("</system-out></" + element + ">");
    }
  }
}

void JunitDocument::append_case(const CaseNames& names, const TestOutcome& outcome,
                                Duration duration, const LargeText& output) {
  const std::string class_name = xml_attribute(names.class_name);
  const std::string test_name = xml_attribute(names.test_name);
  const std::string time = seconds_text(duration);
  const auto open_case = [&](std::string_view closing) {
    cases_.append("<testcase classname=\"" + class_name + "\" name=\"" + test_name + "\" time=\"" +
                  time + "\"");
    cases_.append(closing);
  };
  // The failed attempts come before the test's own output, and they are written even when that
  // output is empty.
  const auto append_output = [&] {
    append_retries(outcome);
    if (output.empty()) return;
    cases_.append("<system-out>");
    append_cdata(output);
    cases_.append("</system-out>");
  };

  switch (outcome.kind) {
    case TestOutcome::Kind::ignored:
      return;
    case TestOutcome::Kind::ok:
      // Output of a passed test needs show_output_, but failed attempts are written either way,
      // with their output. With neither, the element closes itself.
      if (show_output_ && !output.empty()) {
        open_case(">");
        append_output();
        cases_.append("</testcase>");
      } else if (!outcome.failed_attempts.empty()) {
        open_case(">");
        append_retries(outcome);
        cases_.append("</testcase>");
      } else {
        open_case("/>");
      }
      return;
    case TestOutcome::Kind::failed:
      open_case(">");
      // Without failure_messages a plain failure carries its type alone, even when a failure line
      // is known.
      if (details_.failure_messages) {
        const std::string_view line = outcome.failure_line;
        cases_.append("<failure message=\"" +
                      xml_attribute(line.empty() ? "the test failed" : line) +
                      "\" type=\"assert\"/>");
      } else {
        cases_.append("<failure type=\"assert\"/>");
      }
      append_output();
      cases_.append("</testcase>");
      return;
    // The junit format gets the whole message here, the result file its first line: "a\nb" is
    // written as "a".
    case TestOutcome::Kind::failed_with_message:
      open_case(">");
      // The result file carries one line, as for every other failure.
      cases_.append(
          "<failure message=\"" +
          xml_attribute(details_.failure_messages ? first_line(outcome.message) : outcome.message) +
          "\" type=\"assert\"/>");
      append_output();
      cases_.append("</testcase>");
      return;
    case TestOutcome::Kind::time_limit_failed:
      open_case(">");
      cases_.append(details_.failure_messages
                        ? "<failure message=\"time limit exceeded\" type=\"timeout\"/>"
                        : "<failure type=\"timeout\"/>");
      // Only the failed attempts follow: the output of a test that ran out of time is not written,
      // whatever show_output_ says.
      append_retries(outcome);
      cases_.append("</testcase>");
      return;
    case TestOutcome::Kind::bench:
      // Written without open_case because the class name gets a prefix: "tests" becomes
      // "benchmark::tests". Output and failed attempts are not shown for a benchmark.
      cases_.append("<testcase classname=\"benchmark::" + class_name + "\" name=\"" + test_name +
                    "\" time=\"" + time + "\" />");
      return;
  }
}

}  // namespace runner
