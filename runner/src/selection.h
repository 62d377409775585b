#pragma once

#include <vector>

#include "golden_runner/runner/options.h"
#include "golden_runner/runner/test.h"

namespace runner {

// The tests a run or a listing keeps, in their given order: those matching
// a filter (all when there is none), minus those matching a skip text,
// minus tests that expect to fail when asked, with the ignore flags
// adjusted for the `ignored` choice.
std::vector<TestRecord> select_tests(const RunOptions& options, std::vector<TestRecord> tests);

// The tests of one shard: those whose position modulo the total is the
// index, as GoogleTest splits, so that mixed CI setups split alike.
std::vector<TestRecord> keep_shard(const Shard& shard, std::vector<TestRecord> tests);

}  // namespace runner
