#pragma once

// What every thread floor does for a trivial test, in the fewest system
// calls: the test's thread names itself, and a line goes to standard output
// in one write; and the floors' THREADS argument.

#include <pthread.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace bench {

// Names the calling thread after the test; Linux shows at most 15 bytes of
// a thread name.
inline void name_this_thread(const std::string& name) {
  const std::string shown = name.substr(0, 15);
  pthread_setname_np(pthread_self(), shown.c_str());
}

inline bool write_text(const std::string& text) {
  return write(STDOUT_FILENO, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

// The THREADS argument: a positive count, or 0 once it has said why.
inline std::size_t thread_limit(const char* text) {
  const std::size_t limit = std::strtoull(text, nullptr, 10);
  if (limit == 0) std::fprintf(stderr, "THREADS must be positive\n");
  return limit;
}

}  // namespace bench
