#pragma once

// Golden text that stands for what changes from run to run.
//
// Wildcards, within a golden file's lines: "[..]" matches any text within
// one line, and a line that is only "..." matches any number of lines
// (none included). Redactions, applied to what the run produced before it
// is compared or blessed: each registered text or pattern is replaced by
// its name, so that a golden file holds "[CWD]/out.txt" where the run
// printed a temporary directory.
//
//   golden::Comparison comparison;
//   comparison.redactions.add("[EXE]", tool_path_text)
//       .add_pattern("[DATE]", R"(\d{4}-\d{2}-\d{2})");

#include <cstddef>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace golden {

class Redactions {
 public:
  // Every occurrence of `text` becomes `name`. An empty text is ignored.
  // Texts are replaced longest first (a directory inside another is
  // replaced before it), then the patterns in their order.
  Redactions& add(std::string name, std::string text);
  // Every match of the ECMAScript regular expression `pattern` becomes
  // `name`. Throws std::regex_error for an invalid pattern.
  Redactions& add_pattern(std::string name, const std::string& pattern);

  std::string apply(std::string_view produced) const;
  bool empty() const { return texts_.empty() && patterns_.empty(); }

 private:
  struct Text {
    std::string name;
    std::string text;
  };
  struct Pattern {
    std::string name;
    std::regex pattern;
  };
  std::vector<Text> texts_;
  std::vector<Pattern> patterns_;
};

// How a produced output is held against its golden file.
struct Comparison {
  // "[..]" and "..." in the golden file match as above; off: byte for byte.
  bool wildcards = false;
  Redactions redactions;
};

// The golden line (without its line end) matches the produced one: equal,
// or equal with each "[..]" standing for any text.
bool line_matches(std::string_view golden, std::string_view produced);

// The whole produced text matches the golden one, line ends included, with
// the wildcards of both kinds.
bool matches_with_wildcards(std::string_view golden, std::string_view produced);

// What bless writes for `produced` (redacted already) over `golden`: the
// produced lines, except that each golden line with a wildcard that still
// matches the lines it stands for is kept, so a bless never undoes a
// wildcard. The result matches `produced`. Above kAlignmentCellLimit
// (golden lines times produced lines) it is `produced` itself.
std::string bless_keeping_wildcards(std::string_view golden, std::string_view produced);

inline constexpr std::size_t kAlignmentCellLimit = 1'000'000;

}  // namespace golden
