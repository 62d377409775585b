#include "golden_runner/golden/matching.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "golden_runner/runner/text.h"

namespace golden {
namespace {

constexpr std::string_view kAnyText = "[..]";
constexpr std::string_view kAnyLines = "...";

std::string_view without_line_feed(std::string_view line) {
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  return line;
}

bool is_any_lines(std::string_view golden_line) {
  std::string_view text = without_line_feed(golden_line);
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  return text == kAnyLines;
}

bool has_wildcard(std::string_view golden_line) {
  return is_any_lines(golden_line) || golden_line.find(kAnyText) != std::string_view::npos;
}

// One golden line against one produced line, line feeds included: both end
// in one or neither does.
bool whole_line_matches(std::string_view golden, std::string_view produced) {
  const bool golden_ends = !golden.empty() && golden.back() == '\n';
  const bool produced_ends = !produced.empty() && produced.back() == '\n';
  return golden_ends == produced_ends &&
         line_matches(without_line_feed(golden), without_line_feed(produced));
}

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  std::string out;
  std::size_t at = 0;
  for (std::size_t found = text.find(from); found != std::string::npos;
       found = text.find(from, at)) {
    out.append(text, at, found - at);
    out += to;
    at = found + from.size();
  }
  if (at == 0) return;
  out.append(text, at);
  text = std::move(out);
}

}  // namespace

Redactions& Redactions::add(std::string name, std::string text) {
  if (text.empty()) return *this;
  texts_.push_back({std::move(name), std::move(text)});
  std::stable_sort(texts_.begin(), texts_.end(),
                   [](const Text& a, const Text& b) { return a.text.size() > b.text.size(); });
  return *this;
}

Redactions& Redactions::add_pattern(std::string name, const std::string& pattern) {
  patterns_.push_back({std::move(name), std::regex(pattern, std::regex::ECMAScript)});
  return *this;
}

std::string Redactions::apply(std::string_view produced) const {
  std::string text(produced);
  for (const Text& entry : texts_) replace_all(text, entry.text, entry.name);
  for (const Pattern& entry : patterns_) {
    // The name is taken literally, "$" and all.
    std::string out;
    auto at = text.cbegin();
    for (std::sregex_iterator match(text.cbegin(), text.cend(), entry.pattern), end; match != end;
         ++match) {
      out.append(at, (*match)[0].first);
      out += entry.name;
      at = (*match)[0].second;
    }
    out.append(at, text.cend());
    text = std::move(out);
  }
  return text;
}

bool line_matches(std::string_view golden, std::string_view produced) {
  std::size_t wildcard = golden.find(kAnyText);
  if (wildcard == std::string_view::npos) return golden == produced;
  // The first piece anchors the start, the last the end; those between are
  // found leftmost in order, which is enough when a wildcard takes any text.
  if (!produced.starts_with(golden.substr(0, wildcard))) return false;
  std::size_t at = wildcard;
  golden.remove_prefix(wildcard + kAnyText.size());
  for (wildcard = golden.find(kAnyText); wildcard != std::string_view::npos;
       wildcard = golden.find(kAnyText)) {
    const std::size_t found = produced.find(golden.substr(0, wildcard), at);
    if (found == std::string_view::npos) return false;
    at = found + wildcard;
    golden.remove_prefix(wildcard + kAnyText.size());
  }
  return produced.size() >= at + golden.size() && produced.ends_with(golden);
}

bool matches_with_wildcards(std::string_view golden, std::string_view produced) {
  const auto golden_lines = runner::lines_with_ends(golden);
  const auto produced_lines = runner::lines_with_ends(produced);
  // Glob matching over lines, "..." the star: on a mismatch, the last star
  // takes one more line and the matching resumes after it.
  std::size_t g = 0;
  std::size_t p = 0;
  std::size_t star = golden_lines.size();
  std::size_t star_p = 0;
  while (p < produced_lines.size()) {
    if (g < golden_lines.size() && is_any_lines(golden_lines[g])) {
      star = g++;
      star_p = p;
    } else if (g < golden_lines.size() && whole_line_matches(golden_lines[g], produced_lines[p])) {
      ++g;
      ++p;
    } else if (star != golden_lines.size()) {
      g = star + 1;
      p = ++star_p;
    } else {
      return false;
    }
  }
  while (g < golden_lines.size() && is_any_lines(golden_lines[g])) ++g;
  return g == golden_lines.size();
}

std::string bless_keeping_wildcards(std::string_view golden, std::string_view produced) {
  const auto g = runner::lines_with_ends(golden);
  const auto p = runner::lines_with_ends(produced);
  const std::size_t columns = p.size() + 1;
  if ((g.size() + 1) * columns > kAlignmentCellLimit) return std::string(produced);
  // score[i][j]: the best alignment of g[i..] with p[j..]. A kept wildcard
  // line weighs more than any number of equal lines, which only anchor the
  // alignment (so that a "..." covers the lines between them). A kept "..."
  // takes any number of produced lines (the best over them: any[i][j]); a
  // line with "[..]", or an equal one, takes the line it matches; every
  // other produced line is written as it is, every other golden line goes.
  constexpr std::uint64_t kWildcard = std::uint64_t{1} << 32;
  std::vector<std::uint64_t> score((g.size() + 1) * columns, 0);
  std::vector<std::uint64_t> any((g.size() + 1) * columns, 0);
  const auto at = [columns](std::size_t i, std::size_t j) { return i * columns + j; };
  const auto pair_weight = [&](std::size_t i, std::size_t j) -> std::uint64_t {
    if (j >= p.size() || is_any_lines(g[i]) || !whole_line_matches(g[i], p[j])) return 0;
    return has_wildcard(g[i]) ? kWildcard : 1;
  };
  for (std::size_t i = g.size(); i-- > 0;) {
    for (std::size_t j = p.size() + 1; j-- > 0;) {
      std::uint64_t best = score[at(i + 1, j)];
      if (j < p.size()) best = std::max(best, score[at(i, j + 1)]);
      if (is_any_lines(g[i])) {
        any[at(i, j)] = std::max(score[at(i + 1, j)], j < p.size() ? any[at(i, j + 1)] : 0);
        best = std::max(best, kWildcard + any[at(i, j)]);
      } else if (const std::uint64_t weight = pair_weight(i, j); weight != 0) {
        best = std::max(best, weight + score[at(i + 1, j + 1)]);
      }
      score[at(i, j)] = best;
    }
  }
  std::string out;
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < g.size() || j < p.size()) {
    const std::uint64_t best = score[at(i, j)];
    if (i < g.size() && is_any_lines(g[i]) && best == kWildcard + any[at(i, j)]) {
      out += g[i++];
      // It covers as many produced lines as the best rest leaves.
      const std::uint64_t rest = any[at(i - 1, j)];
      std::size_t last = p.size();
      while (score[at(i, last)] != rest) --last;
      j = last;
    } else if (i < g.size() && pair_weight(i, j) != 0 &&
               best == pair_weight(i, j) + score[at(i + 1, j + 1)]) {
      out += g[i++];
      ++j;
    } else if (i < g.size() && best == score[at(i + 1, j)]) {
      ++i;
    } else {
      out += p[j++];
    }
  }
  return out;
}

}  // namespace golden
