#pragma once

// What every thread floor does for a trivial test, in the fewest system
// calls: the test's thread names itself, and a line goes to standard output
// in one write.

#include <pthread.h>
#include <unistd.h>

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

}  // namespace bench
