// The least a runner at one thread can do for N trivial tests: for each in
// turn, start one named thread and join it. Nothing else: no queue, since
// the join alone tells that the test is done. Nothing is printed, unless
// `lines` is given: then each test gets its line on standard output, the
// start "test NAME ... " before the thread starts and "ok" with the line
// break after the join (two writes, as a runner that flushes every piece of
// its report must write them).
//
//   bench_join_floor N [lines]

#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_names.h"

namespace {

void* run_trivial_test(void* argument) {
  const auto* name = static_cast<const std::string*>(argument);
  // Linux shows at most 15 bytes of a thread name.
  const std::string shown = name->substr(0, 15);
  pthread_setname_np(pthread_self(), shown.c_str());
  return nullptr;
}

bool write_text(const std::string& text) {
  return write(STDOUT_FILENO, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

}  // namespace

int main(int argc, char** argv) {
  const bool lines = argc == 3 && std::string(argv[2]) == "lines";
  if (argc != 2 && !lines) {
    std::fprintf(stderr, "usage: %s N [lines]\n", argv[0]);
    return 2;
  }
  const std::size_t count = std::strtoull(argv[1], nullptr, 10);
  const std::vector<std::string> names = bench::test_names(count);
  for (const std::string& name : names) {
    if (lines && !write_text("test " + name + " ... ")) return 1;
    pthread_t handle;
    if (pthread_create(&handle, nullptr, run_trivial_test, const_cast<std::string*>(&name)) != 0) {
      std::perror("pthread_create");
      return 1;
    }
    pthread_join(handle, nullptr);
    if (lines && !write_text("ok\n")) return 1;
  }
  return 0;
}
