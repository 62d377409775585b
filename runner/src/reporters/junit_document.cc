#include "reporters/junit_document.h"

#include <string>

#include "reporters/durations.h"
#include "writers/text_sink.h"
#include "writers/xml.h"

namespace runner {
namespace {

constexpr std::string_view kSuiteEnd = "<system-out/><system-err/></testsuite></testsuites>\n";

// Class name for a unit test that sits at the top level.
constexpr std::string_view top_level_class = "tests";

std::string_view trimmed(std::string_view text) {
  constexpr std::string_view space = " \t\n\r\f\v";
  const auto first = text.find_first_not_of(space);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(space) - first + 1);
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
  ++results_;
  if (outcome.is_failure()) ++failures_;
  if (outcome.kind == TestOutcome::Kind::ignored) ++ignored_;
  append_case(case_names(record), outcome, duration, output);
}

std::string JunitDocument::suite_start(std::size_t failed, std::size_t total,
                                       std::size_t ignored) {
  return "<testsuites><testsuite name=\"test\" package=\"test\" id=\"0\" errors=\"0\" "
         "failures=\"" +
         std::to_string(failed) + "\" tests=\"" + std::to_string(total) + "\" skipped=\"" +
         std::to_string(ignored) + "\" >";
}

void JunitDocument::write_body(std::size_t failed, std::size_t total, std::size_t ignored,
                               const TextSink& sink) {
  sink(suite_start(failed, total, ignored));
  cases_.read_back(sink);
  sink(kSuiteEnd);
}

std::uint64_t JunitDocument::body_size(std::size_t failed, std::size_t total,
                                       std::size_t ignored) const {
  return suite_start(failed, total, ignored).size() + cases_.size() + kSuiteEnd.size();
}

std::string JunitDocument::body(std::size_t failed, std::size_t total, std::size_t ignored) {
  std::string document;
  write_body(failed, total, ignored, [&document](std::string_view piece) { document += piece; });
  return document;
}

void JunitDocument::append_case(const CaseNames& names, const TestOutcome& outcome,
                                Duration duration, std::string_view output) {
  const std::string class_name = xml_attribute(names.class_name);
  const std::string test_name = xml_attribute(names.test_name);
  const std::string time = seconds_text(duration);
  const auto open_case = [&](std::string_view closing) {
    cases_.append("<testcase classname=\"" + class_name + "\" name=\"" + test_name +
                  "\" time=\"" + time + "\"");
    cases_.append(closing);
  };
  // The output goes in pieces, escaped on the way: never held whole twice.
  const auto append_output = [&] {
    if (output.empty()) return;
    cases_.append("<system-out>");
    write_xml_cdata(output, [this](std::string_view piece) { cases_.append(piece); });
    cases_.append("</system-out>");
  };

  switch (outcome.kind) {
    case TestOutcome::Kind::ignored: return;
    case TestOutcome::Kind::ok:
      if (show_output_ && !output.empty()) {
        open_case(">");
        append_output();
        cases_.append("</testcase>");
      } else {
        open_case("/>");
      }
      return;
    case TestOutcome::Kind::failed:
      open_case(">");
      cases_.append("<failure type=\"assert\"/>");
      append_output();
      cases_.append("</testcase>");
      return;
    case TestOutcome::Kind::failed_with_message:
      open_case(">");
      cases_.append("<failure message=\"" + xml_attribute(outcome.message) +
                    "\" type=\"assert\"/>");
      append_output();
      cases_.append("</testcase>");
      return;
    case TestOutcome::Kind::time_limit_failed:
      open_case(">");
      cases_.append("<failure type=\"timeout\"/></testcase>");
      return;
    case TestOutcome::Kind::bench:
      cases_.append("<testcase classname=\"benchmark::" + class_name + "\" name=\"" +
                    test_name + "\" time=\"" + time + "\" />");
      return;
  }
}

}  // namespace runner
