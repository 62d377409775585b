#pragma once

// A real memory limit for a run of the suite (`ulimit -v`): the smallest of
// a few limits under which a quiet run still passes, so that a tool's large
// output is what runs out of memory, not the suite's start.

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

// The first limit under which `passes` (given "ulimit -v N") holds.
inline std::optional<std::string> smallest_passing_limit(
    const std::function<bool(const std::string& ulimit)>& passes) {
  for (const int kib : kAddressSpaceLimits) {
    const std::string ulimit = "ulimit -v " + std::to_string(kib);
    if (passes(ulimit)) return ulimit;
  }
  return std::nullopt;
}

}  // namespace e2e
