/*
 * Compares a directory tree that a run produced with a golden one, or rewrites the golden one from
 * it when blessing. Both sides are loaded whole into one map keyed by relative path, so a name
 * found on either side has a single entry with two presence flags. Redactions are applied during
 * loading, and both the bless pass and the comparison then walk that map in name order. The
 * comparison gathers what differs in the whole tree before it raises one failure.
 */
#include "golden_runner/golden/produced_tree.h"

#include <map>
#include <string>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "golden_runner/golden/bless.h"
#include "golden_runner/platform/file.h"
#include "golden_runner/platform/path_text.h"
#include "golden_runner/runner/difference.h"
#include "golden_runner/runner/test.h"
#include "golden_runner/runner/text.h"

namespace golden {

namespace fs = std::filesystem;

namespace {

// The regular files below `root`, by their relative path with forward
// slashes, in name order. Other entries (links, devices) are not files of
// the tree.
std::map<std::string, fs::path> files_below(const fs::path& root, std::source_location where) {
  std::map<std::string, fs::path> found;
  std::error_code failed;
  // A root that does not exist gives an empty map, not a failure: with no golden tree yet, each
  // produced file counts as added, or is written by bless.
  if (!fs::exists(root, failed)) return found;
  fs::recursive_directory_iterator entries(root, failed);
  // An error while stepping ends the walk without an exception and is reported after the loop, so
  // a listing cut short is not compared as a whole tree.
  for (; !failed && entries != fs::recursive_directory_iterator(); entries.increment(failed)) {
    // is_regular_file follows links, so a link to a file passes it; the second test is what leaves
    // links out.
    if (!entries->is_regular_file(failed) || entries->is_symlink(failed)) continue;
    std::string relative =
        runner::utf8_lossy(platform::path_text(entries->path().lexically_relative(root)));
    for (char& c : relative) {
      if (c == '\\') c = '/';
    }
    found.emplace(std::move(relative), entries->path());
  }
  if (failed) {
    runner::fail(fmt::format("Failed to read {}: {}", runner::utf8_lossy(platform::path_text(root)),
                             platform::error_from(failed).text()),
                 where);
  }
  return found;
}

std::string read_or_fail(const fs::path& path, std::source_location where) {
  auto bytes = platform::read_file(path);
  if (!bytes) {
    runner::fail(fmt::format("Failed to read {}: {}", runner::utf8_lossy(platform::path_text(path)),
                             bytes.error().text()),
                 where);
  }
  return std::move(bytes).value();
}

bool same(const Comparison& comparison, std::string_view golden, std::string_view produced) {
  return comparison.wildcards ? matches_with_wildcards(golden, produced) : golden == produced;
}

// The flags are needed because an empty string alone cannot tell an empty file from a missing one.
struct TreeFile {
  std::string golden;    // empty when missing from the golden tree
  std::string produced;  // the produced content, redacted
  bool in_golden = false;
  bool in_produced = false;
};

void bless_tree(const GoldenFiles& files, std::string_view tree_name,
                const std::map<std::string, TreeFile>& tree, const Comparison& comparison,
                std::source_location where) {
  for (const auto& [name, file] : tree) {
    const std::string file_name = fmt::format("{}/{}", tree_name, name);
    // An entry exists because at least one side has the file, so one that was not produced is
    // golden only and is removed.
    if (!file.in_produced) {
      remove_golden_file(files, file_name, where);
      continue;
    }
    const std::string content = file.in_golden && comparison.wildcards
                                    ? bless_keeping_wildcards(file.golden, file.produced)
                                    : file.produced;
    // Without the in_golden test, a newly produced empty file would equal the empty `golden` of a
    // missing one and would not be created.
    if (file.in_golden && content == file.golden) continue;
    std::error_code ignored;
    fs::create_directories(files.path(file_name).parent_path(), ignored);
    bless_golden_file(files, file_name, content, where);
  }
}

}  // namespace

void check_produced_tree(const GoldenFiles& files, std::string_view tree_name,
                         const fs::path& produced, const Comparison& comparison,
                         std::source_location where) {
  std::map<std::string, TreeFile> tree;
  for (const auto& [name, path] : files_below(files.path(tree_name), where)) {
    TreeFile& file = tree[name];
    file.in_golden = true;
    file.golden = read_or_fail(path, where);
  }
  for (const auto& [name, path] : files_below(produced, where)) {
    TreeFile& file = tree[name];
    file.in_produced = true;
    // Only the produced side is redacted; the golden files already hold the placeholders.
    file.produced = comparison.redactions.apply(read_or_fail(path, where));
  }
  if (blessing(files)) return bless_tree(files, tree_name, tree, comparison, where);

  std::string lines;
  std::string differences;
  for (const auto& [name, file] : tree) {
    if (file.in_golden && file.in_produced && same(comparison, file.golden, file.produced)) {
      continue;
    }
    // At least one flag is set, so the order of the tests settles it: not golden is "added", not
    // produced is "missing", both is "changed".
    const char* what = !file.in_golden ? "added" : !file.in_produced ? "missing" : "changed";
    lines += fmt::format("\n  {}: {}", what, name);
    // A file with one side only gets its line in the list, and no line difference that would print
    // all of it.
    if (!file.in_golden || !file.in_produced) continue;
    const std::string label = files.display(fmt::format("{}/{}", tree_name, name));
    const std::string shown =
        comparison.wildcards ? bless_keeping_wildcards(file.golden, file.produced) : file.produced;
    differences += '\n';
    differences += runner::line_difference(
        file.golden, shown,
        {fmt::format("{} (golden)", label), fmt::format("{} (produced)", name), "golden file",
         "produced file", "golden", "produced"});
  }
  if (lines.empty()) return;
  const std::string summary =
      fmt::format("the produced tree differs from {}/", files.display(tree_name));
  runner::fail_with_summary(summary, summary + lines + differences, where);
}

}  // namespace golden
