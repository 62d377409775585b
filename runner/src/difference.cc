#include "golden_runner/runner/difference.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include <dtl/dtl.hpp>
#include <fmt/format.h>

#include "golden_runner/runner/text.h"
#include "golden_runner/runner/visible_text.h"

namespace runner {
namespace {

constexpr std::size_t kContext = 3;
// The line matcher takes about (lines of both sides) x (lines that differ)
// steps; beyond this many the difference is not worth the wait.
constexpr std::size_t kMatchingStepLimit = 20'000'000;
constexpr std::size_t kSnippetBytes = kDifferenceSnippetBytes;

// Both sides' lines, each line with its line feed, as numbers: equal lines
// get the same number, so the matcher compares numbers, not texts.
struct NumberedLines {
  std::vector<std::string_view> texts;  // by number
  std::vector<std::size_t> golden;
  std::vector<std::size_t> produced;
};

NumberedLines number_lines(std::string_view golden, std::string_view produced) {
  NumberedLines numbered;
  std::unordered_map<std::string_view, std::size_t> numbers;
  const auto number_all = [&](std::string_view bytes, std::vector<std::size_t>& out) {
    for (const std::string_view line : lines_with_ends(bytes)) {
      const auto [it, added] = numbers.try_emplace(line, numbered.texts.size());
      if (added) numbered.texts.push_back(line);
      out.push_back(it->second);
    }
  };
  number_all(golden, numbered.golden);
  number_all(produced, numbered.produced);
  return numbered;
}

// Lines of the shorter side that a greedy in-order matching leaves
// unmatched: a bound on how many lines the real matching must give up,
// and so on its work.
std::size_t unmatched_bound(const NumberedLines& lines) {
  const auto& shorter =
      lines.golden.size() <= lines.produced.size() ? lines.golden : lines.produced;
  const auto& longer = &shorter == &lines.golden ? lines.produced : lines.golden;
  std::vector<std::vector<std::size_t>> positions(lines.texts.size());
  for (std::size_t i = 0; i < longer.size(); ++i) positions[longer[i]].push_back(i);
  std::size_t next = 0;
  std::size_t matched = 0;
  for (const std::size_t line : shorter) {
    const auto& at = positions[line];
    const auto found = std::lower_bound(at.begin(), at.end(), next);
    if (found == at.end()) continue;
    next = *found + 1;
    ++matched;
  }
  return shorter.size() - matched;
}

std::string snippet_at(std::string_view bytes, std::size_t offset) {
  if (offset >= bytes.size()) return "(end)";
  return quoted_bytes(bytes.substr(offset, kSnippetBytes));
}

std::string not_shown(std::string_view reason, std::string_view golden, std::string_view produced,
                      const DifferenceSides& sides) {
  const auto differing =
      std::mismatch(golden.begin(), golden.end(), produced.begin(), produced.end()).first;
  const auto offset = static_cast<std::size_t>(differing - golden.begin());
  return fmt::format("no line difference: {}; first difference at byte {}: {} {}, {} {}", reason,
                     offset, sides.expected_short, snippet_at(golden, offset), sides.produced_short,
                     snippet_at(produced, offset));
}

// `produced_size` is the produced side's whole size, which `produced` holds
// only the start of when that is past the size limit.
std::string reason_not_shown(std::string_view golden, std::string_view produced,
                             std::uint64_t produced_size, const DifferenceSides& sides) {
  for (const auto& [side, size] : {std::pair{sides.expected_noun, std::uint64_t{golden.size()}},
                                   std::pair{sides.produced_noun, produced_size}}) {
    if (size > kDifferenceSizeLimit) {
      return fmt::format("the {} is {} bytes, more than 1 MiB", side, size);
    }
  }
  for (const auto& [side, bytes] :
       {std::pair{sides.expected_noun, golden}, std::pair{sides.produced_noun, produced}}) {
    if (!is_valid_utf8(bytes)) return fmt::format("the {} is not valid UTF-8", side);
  }
  return {};
}

// ---- Hunks ----------------------------------------------------------------

enum class Mark { same, golden_only, produced_only };

struct ScriptLine {
  Mark mark;
  std::size_t line;  // number in NumberedLines::texts
};

std::vector<ScriptLine> edit_script(const NumberedLines& lines) {
  // Deletions first: within a change, the golden lines come before the
  // produced ones, as in every unified difference.
  dtl::Diff<std::size_t, std::vector<std::size_t>> diff(lines.golden, lines.produced,
                                                        /*deletesFirst=*/true);
  diff.compose();
  std::vector<ScriptLine> script;
  for (const auto& [line, info] : diff.getSes().getSequence()) {
    const Mark mark = info.type == dtl::SES_COMMON   ? Mark::same
                      : info.type == dtl::SES_DELETE ? Mark::golden_only
                                                     : Mark::produced_only;
    script.push_back({mark, line});
  }
  return script;
}

// "-3,2", "-3" for one line, "-2,0" for none (the line before).
std::string range_text(char sign, std::size_t lines_before, std::size_t count) {
  if (count == 1) return fmt::format("{}{}", sign, lines_before + 1);
  return fmt::format("{}{},{}", sign, count == 0 ? lines_before : lines_before + 1, count);
}

void append_line(std::string& out, char prefix, std::string_view line) {
  out += '\n';
  out += prefix;
  const bool has_line_feed = !line.empty() && line.back() == '\n';
  out += visible_line(has_line_feed ? line.substr(0, line.size() - 1) : line);
  if (!has_line_feed) out += "\n\\ no line feed at end";
}

struct Range {
  std::size_t begin;
  std::size_t end;
};

// The hunks: each change with up to kContext unchanged lines around it,
// changes closer than twice that joined into one hunk.
std::vector<Range> hunk_ranges(const std::vector<ScriptLine>& script) {
  std::vector<Range> hunks;
  const auto next_change = [&](std::size_t from) {
    while (from < script.size() && script[from].mark == Mark::same) ++from;
    return from;
  };
  for (std::size_t change = next_change(0); change < script.size();) {
    const std::size_t begin = change >= kContext ? change - kContext : 0;
    std::size_t last = change;
    for (std::size_t next = next_change(last + 1);
         next < script.size() && next - last - 1 <= 2 * kContext; next = next_change(last + 1)) {
      last = next;
    }
    hunks.push_back({begin, std::min(script.size(), last + 1 + kContext)});
    change = next_change(last + 1);
  }
  return hunks;
}

std::string render_hunks(const NumberedLines& lines, const std::vector<ScriptLine>& script) {
  std::string out;
  std::size_t golden_before = 0;
  std::size_t produced_before = 0;
  std::size_t at = 0;
  for (const Range& hunk : hunk_ranges(script)) {
    // Between hunks every line is unchanged, on both sides.
    golden_before += hunk.begin - at;
    produced_before += hunk.begin - at;
    at = hunk.begin;
    std::size_t golden_count = 0;
    std::size_t produced_count = 0;
    for (std::size_t i = hunk.begin; i < hunk.end; ++i) {
      golden_count += script[i].mark != Mark::produced_only ? 1 : 0;
      produced_count += script[i].mark != Mark::golden_only ? 1 : 0;
    }
    out += fmt::format("\n@@ {} {} @@", range_text('-', golden_before, golden_count),
                       range_text('+', produced_before, produced_count));
    for (; at < hunk.end; ++at) {
      const ScriptLine& step = script[at];
      const char prefix = step.mark == Mark::same          ? ' '
                          : step.mark == Mark::golden_only ? '-'
                                                           : '+';
      append_line(out, prefix, lines.texts[step.line]);
    }
    golden_before += golden_count;
    produced_before += produced_count;
  }
  return out;
}

}  // namespace

bool shown_as_lines(std::string_view expected, std::string_view produced) {
  return expected.size() <= kDifferenceSizeLimit && produced.size() <= kDifferenceSizeLimit &&
         is_valid_utf8(expected) && is_valid_utf8(produced);
}

std::string line_difference(std::string_view golden, std::string_view produced,
                            const DifferenceSides& sides) {
  if (std::string reason = reason_not_shown(golden, produced, produced.size(), sides);
      !reason.empty()) {
    return not_shown(reason, golden, produced, sides);
  }
  const NumberedLines lines = number_lines(golden, produced);
  const std::size_t steps =
      (lines.golden.size() + lines.produced.size()) * (unmatched_bound(lines) + 1);
  if (steps > kMatchingStepLimit) {
    return not_shown(fmt::format("too many lines differ ({} {}, {} {})", lines.golden.size(),
                                 sides.expected_short, lines.produced.size(), sides.produced_short),
                     golden, produced, sides);
  }
  return fmt::format("--- {}\n+++ {}", sides.expected_label, sides.produced_label) +
         render_hunks(lines, edit_script(lines));
}

std::string large_produced_difference(std::string_view expected, std::string_view produced_start,
                                      std::uint64_t produced_size, const DifferenceSides& sides) {
  return not_shown(reason_not_shown(expected, produced_start, produced_size, sides), expected,
                   produced_start, sides);
}

}  // namespace runner
