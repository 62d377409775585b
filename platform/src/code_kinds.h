#pragma once

// Tables from a system's error codes to the portable kinds (os_error-*.cc).

#include <cstddef>

#include "golden_runner/platform/os_error.h"

namespace platform {

template <typename Code>
struct CodeKind {
  Code code;
  ErrorKind kind;
};

// The kind that `table` gives `code`; Uncategorized for a code it lacks.
template <typename Code, std::size_t N>
constexpr ErrorKind kind_in(const CodeKind<Code> (&table)[N], Code code) {
  for (const CodeKind<Code>& entry : table) {
    if (entry.code == code) return entry.kind;
  }
  return ErrorKind::Uncategorized;
}

}  // namespace platform
