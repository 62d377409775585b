#pragma once

// What a fuzz target does when a property does not hold: name it and abort,
// so that libFuzzer keeps the input and a corpus replay fails on it.

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace fuzz {

inline void require(bool holds, std::string_view what) {
  if (holds) return;
  std::fprintf(stderr, "property broken: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

}  // namespace fuzz
