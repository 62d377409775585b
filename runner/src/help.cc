/*
 * Builds the help text from a usage line, an entry for each option that is not hidden, and a fixed
 * explanation. An entry has its names and value hint on the left and its description in a column
 * of its own, which starts on a new row when the left part is too wide. Descriptions are split
 * twice, at line feeds and then at white space, so a line break in a description starts a new row
 * while runs of spaces collapse. Widths are counted in bytes.
 */
#include "help.h"

#include <string>
#include <string_view>
#include <vector>

#include "golden_runner/runner/options.h"

namespace runner {
namespace {

constexpr std::size_t kDescriptionColumn = 24;
// Together with the 24 columns before it, a filled row ends at column 78 at the latest.
constexpr std::size_t kRowWidth = 54;

constexpr std::string_view kExplanation =
    "The FILTER string is tested against the name of all tests, and only those\n"
    "tests whose names contain the filter are run. Multiple filter strings may\n"
    "be passed, which will run all tests matching any of the filters.\n"
    "\n"
    "By default, all tests are run in parallel. This can be altered with the\n"
    "--test-threads flag when running tests (set it to 1).\n"
    "\n"
    "By default, the tests are run in alphabetical order. Use --shuffle to run\n"
    "the tests in random order. Pass the generated \"shuffle seed\" to\n"
    "--shuffle-seed to run the tests in the same order again. Note that\n"
    "--shuffle and --shuffle-seed do not affect whether the tests are run in\n"
    "parallel.\n"
    "\n"
    "All tests have their standard output and standard error captured by default.\n"
    "This can be overridden with the --no-capture flag or setting TEST_RUNNER_NOCAPTURE to a "
    "value other than \"0\".\n"
    "Logging is not captured by default.\n"
    "\n"
    "Test Attributes:\n"
    "\n"
    "    RUNNER_TEST(name) { ... } - Registers a test. It passes when its body\n"
    "        returns without raising a failure. Attributes follow the name, as in\n"
    "        RUNNER_TEST(name, runner::ignored()).\n"
    "    RUNNER_BENCH(name) { bencher.iter(...); } - Registers a benchmark. With\n"
    "        --bench it is measured after the tests; otherwise it runs once.\n"
    "    runner::should_fail(\"text\") - The test passes only by raising a\n"
    "        failure. When a text is given, the failure's message must contain it.\n"
    "    runner::ignored(\"reason\") - The test is not run unless --ignored or\n"
    "        --include-ignored is given; the reason is shown beside its name.\n";

// The pieces are views into `text`, whose storage must outlive them. Neighbouring separators yield
// an empty piece: "a  b" split at spaces gives "a", "" and "b", so callers skip what they do not
// want.
std::vector<std::string_view> split(std::string_view text, auto is_separator) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  // Goes one step past the last character so that the end closes the final piece; the size is
  // tested first, so text[i] is not read there.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || is_separator(text[i])) {
      pieces.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return pieces;
}

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

// Each description line's words, filled into rows of at most kRowWidth
// characters; a word longer than that stands alone.
std::vector<std::string> description_rows(std::string_view description) {
  std::vector<std::string> rows;
  for (std::string_view line : split(trim(description), [](char c) { return c == '\n'; })) {
    std::string row;
    for (std::string_view word : split(line, is_space)) {
      if (word.empty()) continue;
      if (row.empty()) {
        // Taken without a width check, which is how an overlong word gets a row to itself.
        row = word;
      } else if (row.size() + 1 + word.size() <= kRowWidth) {
        // The 1 in the condition is this space: 49 characters plus a word of four make exactly 54
        // and still fit.
        row += ' ';
        row += word;
      } else {
        rows.push_back(std::move(row));
        // The assignment gives `row` a known value again after the move.
        row = word;
      }
    }
    if (!row.empty()) rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace

std::string help_entry(const OptionSpec& definition) {
  std::string entry = "    ";
  if (!definition.short_name.empty()) {
    entry += '-';
    entry += definition.short_name;
    // Without a long name, only a space is needed before the value hint, as in "-Y V".
    entry += definition.long_name.empty() ? " " : ", ";
  } else {
    // As wide as "-h, ", so long names line up whether or not a one-letter name precedes them.
    entry += "    ";
  }
  if (!definition.long_name.empty()) {
    entry += "--";
    entry += definition.long_name;
    entry += ' ';
  }
  entry += definition.value_hint;
  const std::string row_break = "\n" + std::string(kDescriptionColumn, ' ');
  // Strictly shorter, so at least one space is added before the description. A long name of 12
  // characters without a hint makes 8 + 2 + 12 + 1 = 23 and is padded; one of 13 makes 24 and
  // breaks the row.
  if (entry.size() < kDescriptionColumn) {
    entry.resize(kDescriptionColumn, ' ');
  } else {
    entry += row_break;
  }
  const std::vector<std::string> rows = description_rows(definition.description);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) entry += row_break;
    entry += rows[i];
  }
  entry += '\n';
  return entry;
}

std::string help_text(std::string_view program) {
  std::string text = "Usage: ";
  text += program;
  text += " [OPTIONS] [FILTERS...]\n\nOptions:\n";
  for (const OptionSpec& definition : option_table())
    if (!definition.hidden) text += help_entry(definition);
  // The last entry already ended its line, so these leave two blank lines.
  text += "\n\n";
  text += kExplanation;
  return text;
}

}  // namespace runner
