#include "reporters/junit_document.h"

#include <string>

#include "reporters/durations.h"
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
  document += "<testsuite name=\"test\" package=\"test\" id=\"0\" errors=\"0\" failures=\"" +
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

}  // namespace runner
