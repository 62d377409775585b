/*
 * Feeds pairs of golden and produced texts to line_difference and compares the whole returned
 * string, so wording, hunk headers and escapes are all pinned. Two tables cover the normal listing
 * of changed lines and the single-line answers given in its place. Two further tests generate
 * texts of thousands of lines, to show that the number of differing lines, not mere length, makes
 * the function give up. A listing starts with a shared header; the single-line answers carry none.
 */
#include "golden_runner/runner/difference.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace runner {
namespace {

const std::string kHeader = "--- golden\n+++ standard output of the run\n";
// The expected texts show where each pair lands: the first two head the listing, the next two name
// the side that cannot be shown, and the last two label the quoted bytes and the line counts.
constexpr DifferenceSides kSides{
    "golden", "standard output of the run", "golden file", "produced output", "golden", "produced"};

// Built piece by piece: GCC 12's optimised build misreads a chain of string
// additions that starts with a literal as an overlapping copy (-Wrestrict).
void append_numbered_line(std::string& text, std::string_view prefix, int number) {
  text += prefix;
  text += std::to_string(number);
  text += '\n';
}

// In the table of single-line answers, `expected` is the complete result, with no header before
// it.
struct DifferenceCase {
  const char* label;
  std::string golden;
  std::string produced;
  std::string expected;  // after kHeader
};

TEST(LineDifference, ShowsChangedLinesWithContextAndVisibleLineEnds) {
  const DifferenceCase cases[] = {
      {"changed line", "a\nb\nc\n", "a\nB\nc\n", "@@ -1,3 +1,3 @@\n a\n-b\n+B\n c"},
      {"empty golden file", "", "x\ny\n", "@@ -0,0 +1,2 @@\n+x\n+y"},
      {"nothing produced", "x\n", "", "@@ -1 +0,0 @@\n-x"},
      {"missing final line feed", "a\nb\n", "a\nb",
       "@@ -1,2 +1,2 @@\n a\n-b\n+b\n\\ no line feed at end"},
      {"CRLF against LF", "a\nb\n", "a\r\nb\r\n", "@@ -1,2 +1,2 @@\n-a\n-b\n+a\\r\n+b\\r"},
      {"control characters show, tabs stay", "x\n", "\x1b[1mx\t\n",
       "@@ -1 +1 @@\n-x\n+\\x1B[1mx\t"},
      {"far apart changes make two hunks", "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n",
       "1\nTWO\n3\n4\n5\n6\n7\n8\n9\n10\nELEVEN\n12\n",
       "@@ -1,5 +1,5 @@\n 1\n-2\n+TWO\n 3\n 4\n 5\n@@ -8,5 +8,5 @@\n 8\n 9\n 10\n-11\n+ELEVEN\n "
       "12"},
      {"changes six lines apart share a hunk", "1\n2\n3\n4\n5\n6\n7\n8\n",
       "X\n2\n3\n4\n5\n6\n7\nY\n", "@@ -1,8 +1,8 @@\n-1\n+X\n 2\n 3\n 4\n 5\n 6\n 7\n-8\n+Y"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(line_difference(c.golden, c.produced, kSides), kHeader + c.expected);
  }
}

TEST(LineDifference, OneLineWhereLinesCannotBeShown) {
  // Plain ASCII, so the size of 2097152 bytes is the only reason to refuse it.
  const std::string big(2 * 1024 * 1024, 'a');
  // Offsets count from zero: "ok" matches at bytes 0 and 1, so the first difference is at byte 2.
  // A side that has run out there is shown as (end).
  const DifferenceCase cases[] = {
      {"produced output not UTF-8", "ok\n", "ok\xFF\n",
       "no line difference: the produced output is not valid UTF-8; first difference at byte 2: "
       "golden \"\\n\", produced \"\\xFF\\n\""},
      {"golden file not UTF-8", "\xC3", "",
       "no line difference: the golden file is not valid UTF-8; first difference at byte 0: "
       "golden \"\\xC3\", produced (end)"},
      {"2 MiB produced", "", big,
       "no line difference: the produced output is 2097152 bytes, more than 1 MiB; first "
       "difference at byte 0: golden (end), produced \"aaaaaaaaaaaaaaaa\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(line_difference(c.golden, c.produced, kSides), c.expected);
  }
}

TEST(LineDifference, LinesThatAllDifferAreNotMatchedForLong) {
  // Below 1 MiB each, but every line differs: matching would take minutes.
  std::string golden;
  std::string produced;
  // Each text comes to 408890 bytes, and the prefixes leave the two sides without a single common
  // line. The quoted excerpts stop after 16 bytes, in the middle of the sixth line.
  for (int i = 0; i < 60000; ++i) {
    append_numbered_line(golden, "g", i);
    append_numbered_line(produced, "p", i);
  }
  EXPECT_EQ(line_difference(golden, produced, kSides),
            "no line difference: too many lines differ (60000 golden, 60000 produced); first "
            "difference at byte 0: golden \"g0\\ng1\\ng2\\ng3\\ng4\\ng\", produced "
            "\"p0\\np1\\np2\\np3\\np4\\np\"");
}

TEST(LineDifference, FewChangesInLongOutputsAreShown) {
  std::string golden;
  for (int i = 0; i < 20000; ++i) append_numbered_line(golden, "line ", i);
  std::string produced = "first\n";
  produced += golden;
  produced += "last\n";
  EXPECT_EQ(line_difference(golden, produced, kSides),
            kHeader +
                "@@ -1,3 +1,4 @@\n+first\n line 0\n line 1\n line 2\n"
                "@@ -19998,3 +19999,4 @@\n line 19997\n line 19998\n line 19999\n+last");
}

}  // namespace
}  // namespace runner
