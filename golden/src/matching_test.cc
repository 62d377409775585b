/*
 * Checks the three parts of golden matching through tables of small texts: wildcard comparison,
 * redaction of produced text, and blessing that keeps wildcards. The last test also feeds each
 * blessed text back into the matcher, which ties the two algorithms together.
 */
#include "golden_runner/golden/matching.h"

#include <gtest/gtest.h>

#include <string>

namespace golden {
namespace {

TEST(Wildcards, MatchWithinALineAndAcrossLines) {
  // In the "last [..]" row the pattern first takes "last 1", then fails on "b" with no golden line
  // left, so the "..." grows until the pattern meets "last 2". An empty output satisfies "..." but
  // not "[..]", which needs a line to match.
  const struct {
    const char* golden;
    const char* produced;
    bool matches;
  } cases[] = {
      {"same\n", "same\n", true},
      {"same\n", "same", false},  // line ends take part
      {"took [..] ms\n", "took 12 ms\n", true},
      {"took [..] ms\n", "took  ms\n", true},
      {"took [..] ms\n", "took 12 s\n", false},
      {"[..]\n", "anything at all\n", true},
      {"a[..]b[..]c\n", "a1b2b3c\n", true},
      {"a[..]bc\n", "abc\n", true},
      {"ab[..]ba\n", "aba\n", false},       // the pieces may not overlap
      {"x [..]\n", "x one\ntwo\n", false},  // within one line only
      {"start\n...\nend\n", "start\nend\n", true},
      {"start\n...\nend\n", "start\n1\n2\n3\nend\n", true},
      {"start\n...\nend\n", "start\n1\n2\n", false},
      {"...\nlast [..]\n", "a\nlast 1\nb\nlast 2\n", true},
      {"...\n", "", true},
      {"...\r\n", "a\r\nb\r\n", true},
      {"head\n...", "head\ntail", true},
      {"[..]\n", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(matches_with_wildcards(c.golden, c.produced), c.matches)
        << '"' << c.golden << "\" against \"" << c.produced << '"';
  }
}

TEST(Redactions, ReplaceTextsLongestFirstThenPatterns) {
  Redactions redactions;
  // "/tmp" is added first, yet "/tmp/case1" has to be replaced before it, or the result would be
  // "[TMP]/case1". The empty text is dropped by add, as a search for it would never advance.
  redactions.add("[TMP]", "/tmp")
      .add("[CWD]", "/tmp/case1")
      .add("[NONE]", "")
      .add_pattern("[DATE]", R"(\d{4}-\d{2}-\d{2})")
      .add_pattern("$1", "id-[0-9]+");
  EXPECT_EQ(redactions.apply("/tmp/case1/out on 2024-01-31 in /tmp/x, id-42\n"),
            "[CWD]/out on [DATE] in [TMP]/x, $1\n");
  EXPECT_EQ(Redactions().apply("as it is"), "as it is");
  // The pattern is compiled when it is added, so a malformed one throws here and not in apply.
  EXPECT_THROW(redactions.add_pattern("[BAD]", "("), std::regex_error);
}

// Bless keeps every golden line with a wildcard that still matches the
// lines it stands for, and writes the produced lines everywhere else.
TEST(BlessKeepingWildcards, KeepsTheWildcardsThatStillMatch) {
  // In the "a, ..., z" row neither plain line matches "b", so both go and the "..." covers it. In
  // the "head" row the equal "tail" line stops the "..." after "2", and "more" is written out.
  const struct {
    const char* golden;
    const char* produced;
    const char* blessed;
  } cases[] = {
      {"took [..] ms\nold\n", "took 9 ms\nnew\n", "took [..] ms\nnew\n"},
      {"took [..] ms\n", "took 9 s\n", "took 9 s\n"},
      {"head\n...\ntail\n", "head\n1\n2\ntail\nmore\n", "head\n...\ntail\nmore\n"},
      {"...\n", "a\nb\n", "...\n"},
      {"a\n...\nz\n", "b\n", "...\n"},
      {"plain\n", "other\n", "other\n"},
      {"x [..]\n", "", ""},
  };
  for (const auto& c : cases) {
    const std::string blessed = bless_keeping_wildcards(c.golden, c.produced);
    EXPECT_EQ(blessed, c.blessed) << c.golden << " / " << c.produced;
    // A blessed text has to match the output it was made from, or the next identical run would
    // fail.
    EXPECT_TRUE(matches_with_wildcards(blessed, c.produced)) << blessed;
  }
}

}  // namespace
}  // namespace golden
