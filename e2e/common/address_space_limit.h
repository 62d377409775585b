#pragma once

// A real memory limit for a run of the suite (`ulimit -v`): the smallest
// limit, to a MiB, under which a quiet run still passes, so that a tool's
// large output is what runs out of memory, not the suite's start. (A case
// keeps little of a stream in memory before it moves to a scratch file:
// the margin must be smaller than that.)

#include <functional>
#include <optional>
#include <string>

#include "sanitizer_build.h"

namespace e2e {

// Address-space limits tried, in KiB: a Release build passes under the
// first, a Debug build under the second.
inline constexpr int kAddressSpaceLimits[] = {30000, 40000, 60000, 90000};

// Whether an address-space limit binds here: not under a sanitizer, whose
// runtime reserves far more address space than any of these.
inline constexpr bool kAddressSpaceLimitsHold =
#if defined(E2E_ADDRESS_SANITIZER) || defined(E2E_THREAD_SANITIZER)
    false;
#else
    true;
#endif

// The message of a case whose stream ran out of memory.
inline constexpr const char* kStreamNotKeptForMemory =
    "of the run could not be kept whole \\((out of memory|Cannot allocate memory \\(os error "
    "12\\))\\); it is not compared";

inline std::string ulimit_of(int kib) { return "ulimit -v " + std::to_string(kib); }

// The smallest limit, to within kLimitStep, under which `passes` (given
// "ulimit -v N") holds: the first of kAddressSpaceLimits, then halved
// towards the one below it.
inline constexpr int kLimitStep = 1024;
inline std::optional<std::string> smallest_passing_limit(
    const std::function<bool(const std::string& ulimit)>& passes) {
  int failing = 0;
  for (const int kib : kAddressSpaceLimits) {
    if (!passes(ulimit_of(kib))) {
      failing = kib;
      continue;
    }
    int passing = kib;
    while (passing - failing > kLimitStep) {
      const int middle = failing + (passing - failing) / 2;
      (passes(ulimit_of(middle)) ? passing : failing) = middle;
    }
    return ulimit_of(passing);
  }
  return std::nullopt;
}

}  // namespace e2e
