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

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_names.h"
#include "floors/floor_steps.h"

namespace {

void* run_trivial_test(void* argument) {
  bench::name_this_thread(*static_cast<const std::string*>(argument));
  return nullptr;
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
    if (lines && !bench::write_text("test " + name + " ... ")) return 1;
    pthread_t handle;
    if (pthread_create(&handle, nullptr, run_trivial_test, const_cast<std::string*>(&name)) != 0) {
      std::perror("pthread_create");
      return 1;
    }
    pthread_join(handle, nullptr);
    if (lines && !bench::write_text("ok\n")) return 1;
  }
  return 0;
}
