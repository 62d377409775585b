/*
 * Narrows a list of tests in two independent steps, by options and by shard. Both take the list by
 * value and keep its order, and a shard counts positions in whatever list it is given.
 */
#include "selection.h"

#include <algorithm>
#include <string_view>

namespace runner {
namespace {

bool matches(std::string_view name, std::string_view text, bool exact) {
  return exact ? name == text : name.find(text) != std::string_view::npos;
}

bool matches_any(std::string_view name, const std::vector<std::string>& texts, bool exact) {
  // False for an empty list, so no skip texts skip nothing; empty filters need their own check
  // below, or they would drop every test.
  return std::any_of(texts.begin(), texts.end(),
                     [&](const std::string& text) { return matches(name, text, exact); });
}

}  // namespace

std::vector<TestRecord> select_tests(const RunOptions& options, std::vector<TestRecord> tests) {
  std::erase_if(tests, [&](const TestRecord& test) {
    if (!options.filters.empty() && !matches_any(test.name, options.filters, options.exact)) {
      return true;
    }
    if (matches_any(test.name, options.skip, options.exact)) return true;
    if (options.exclude_expects_failure && test.expects_failure.mode != ExpectsFailure::Mode::no) {
      return true;
    }
    return options.ignored == IgnoredSelection::only && !test.ignore;
  });
  // Must follow the erase, which still reads the flag. Under exclude, ignored tests stay listed
  // with their flag set.
  if (options.ignored != IgnoredSelection::exclude) {
    for (TestRecord& test : tests) test.ignore = false;
  }
  return tests;
}

std::vector<TestRecord> keep_shard(const Shard& shard, std::vector<TestRecord> tests) {
  std::vector<TestRecord> kept;
  for (std::size_t position = 0; position < tests.size(); ++position) {
    // Needs a nonzero total. With total 3 and index 1, seven tests leave positions 1 and 4.
    if (position % shard.total == shard.index) kept.push_back(std::move(tests[position]));
  }
  return kept;
}

}  // namespace runner
