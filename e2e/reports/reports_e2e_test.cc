// The suite's machine-readable reports end to end: a copy of the suite,
// built against a sandbox tree holding the fake tool and golden files that
// the fake meets, runs in the json and junit formats. A failing run makes
// the fake's stop command exit with 2.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "files.h"
#include "reports_sandbox.h"

namespace reports {
namespace {

using e2e::kAllTests;
using e2e::lines_of;
using Json = nlohmann::ordered_json;

// Every line of a json report parsed; a line that does not parse fails.
std::vector<Json> json_lines(const std::string& out) {
  // The checks here are EXPECT and not ASSERT, because an ASSERT needs a function that returns
  // void. A bad line is therefore recorded and left out, and callers compare the size to notice a
  // gap.
  EXPECT_TRUE(out.ends_with("\n")) << out;
  std::vector<Json> parsed;
  for (const std::string& line : lines_of(out)) {
    // The parser would accept other spacing too, so the exact braces and spaces are checked on the
    // raw text.
    EXPECT_TRUE(line.starts_with("{ ") && line.ends_with(" }")) << line;
    try {
      parsed.push_back(Json::parse(line));
    } catch (const nlohmann::json::exception& error) {
      ADD_FAILURE() << "not JSON: " << line << "\n" << error.what();
    }
  }
  return parsed;
}

// Returns the first match, or null when there is none. The pointer leads into `lines`, so it is
// valid only while that vector lives unchanged.
const Json* find_line(const std::vector<Json>& lines, const std::string& name,
                      const std::string& event) {
  for (const Json& line : lines) {
    // value() gives the empty string for an absent key, so suite lines, which have no name, are
    // passed over without an exception.
    if (line.value("name", "") == name && line.value("event", "") == event) return &line;
  }
  return nullptr;
}

TEST_F(ReportsTest, JsonPassingRun) {
  const SuiteRun run = run_suite("json", {});
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_EQ(run.err, "");
  const std::vector<std::string> raw = lines_of(run.out);
  // One line starts the suite, each of the nine tests has a started and a result line, and one
  // line ends the suite: 1 + 18 + 1 = 20.
  ASSERT_EQ(raw.size(), 1u + 2 * 9 + 1) << run.out;
  EXPECT_EQ(raw.front(), R"({ "type": "suite", "event": "started", "test_count": 9 })");

  const auto lines = json_lines(run.out);
  ASSERT_EQ(lines.size(), raw.size());
  for (const char* name : kAllTests) {
    const Json* started = find_line(lines, name, "started");
    const Json* ok = find_line(lines, name, "ok");
    ASSERT_TRUE(started && ok) << name << "\n" << run.out;
    // Both pointers lead into the same vector, so comparing them compares line positions. The
    // order between different tests is left open.
    EXPECT_LT(started, ok) << name << " reported before it started";
    EXPECT_EQ((*ok)["type"], "test");
    EXPECT_FALSE(ok->contains("stdout")) << ok->dump();
    EXPECT_FALSE(ok->contains("exec_time")) << "no timing was asked for";
  }
  const Json& suite = lines.back();
  EXPECT_EQ(suite["type"], "suite");
  EXPECT_EQ(suite["event"], "ok");
  EXPECT_EQ(suite["passed"], 9);
  EXPECT_EQ(suite["failed"], 0);
  EXPECT_EQ(suite["filtered_out"], 0);
  // The duration differs from run to run, so only its type is checked.
  EXPECT_TRUE(suite["exec_time"].is_number());
}

TEST_F(ReportsTest, JsonFailedTestCarriesItsWholeCapturedOutput) {
  // --exact limits the run to this one test, which leaves 9 - 1 = 8 filtered out.
  const SuiteRun run = run_suite("json", {"golden_stop_all", "--exact"}, kStopFails);
  EXPECT_EQ(run.exit_code, 101) << run.out << run.err;
  const auto lines = json_lines(run.out);
  // The four lines are suite started, test started, test failed and the suite's result.
  ASSERT_EQ(lines.size(), 4u) << run.out;

  const Json* failed = find_line(lines, "golden_stop_all", "failed");
  ASSERT_TRUE(failed) << run.out;
  const std::string output = (*failed)["stdout"];
  // What follows the parenthesis is not fixed, so the header is checked in two pieces around it.
  EXPECT_TRUE(output.starts_with("\nthread 'golden_stop_all' (")) << output;
  EXPECT_NE(output.find(") panicked at tests/golden_vesk/cases.cc:"), std::string::npos) << output;
  // Parsing has turned the escapes back into line breaks, so the message is compared in its plain
  // form.
  EXPECT_NE(output.find(kStopAllMessage), std::string::npos) << output;
  // On the line itself the line breaks are escaped.
  EXPECT_NE(run.out.find(R"(mismatch for stop_all\n  left: 2\n right: 0\n)"), std::string::npos);

  const Json& suite = lines.back();
  EXPECT_EQ(suite["event"], "failed");
  EXPECT_EQ(suite["failed"], 1);
  EXPECT_EQ(suite["filtered_out"], 8);
}

// That the documents are valid JUnit is reports_junit_schema_e2e_test's.
TEST_F(ReportsTest, JunitPassingRunIsOneDocument) {
  const SuiteRun run = run_suite("junit", {});
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_TRUE(run.out.starts_with(R"(<?xml version="1.0" encoding="UTF-8"?><testsuites>)"))
      << run.out;
  // One line break in all, together with the ending checked next, means that nothing is printed
  // before or after the document on a line of its own.
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
  EXPECT_TRUE(run.out.ends_with("</testsuites>\n")) << run.out;
  EXPECT_NE(run.out.find(R"(errors="0" failures="0" tests="9" skipped="0" >)"), std::string::npos);
  for (const char* name : kAllTests) {
    EXPECT_NE(run.out.find(std::string(R"(<testcase classname="integration" name=")") + name +
                           R"(" time="0"/>)"),
              std::string::npos)
        << name;
  }
}

TEST_F(ReportsTest, JunitFailingRunIsOneDocument) {
  // Without --exact the filter matches part of a name and selects two tests. Both fail with this
  // setting, hence failures and tests are both 2.
  const SuiteRun run = run_suite("junit", {"golden_stop"}, kStopFails);
  EXPECT_EQ(run.exit_code, 101) << run.out << run.err;
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
  EXPECT_TRUE(run.out.ends_with("</testsuites>\n")) << run.out;
  EXPECT_NE(run.out.find(R"(errors="0" failures="2" tests="2" skipped="0" >)"), std::string::npos)
      << run.out;
  // A line break in the output is written as &#xA; between two CDATA sections. The captured text
  // starts with a line break, so the first section is empty and the thread header opens the
  // second.
  EXPECT_NE(
      run.out.find(
          R"(<testcase classname="integration" name="golden_stop_all" time="0">)"
          R"(<failure type="assert"/><system-out><![CDATA[]]>&#xA;<![CDATA[thread 'golden_stop_all' ()"),
      std::string::npos)
      << run.out;
}

}  // namespace
}  // namespace reports
