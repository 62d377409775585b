// The least a runner can do for N trivial tests: start one named thread per
// test, at most `threads` at once, hand each result back through a queue to
// the main thread and join the thread that produced it. Nothing is printed,
// unless `lines` is given: then each test gets its line on standard output,
// "test NAME ... ok", written as a runner that flushes every piece of its
// report must write it: with one thread the start before the test starts
// and the rest after it ends (two writes), with more the whole line at the
// result (one write).
//
//   bench_thread_floor N THREADS [lines]

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_names.h"
#include "floors/floor_steps.h"
#include "floors/result_queue.h"

namespace {

struct TestThread {
  const std::string* name;
  std::size_t index;
  bench::ResultQueue* queue;
};

void* run_trivial_test(void* argument) {
  auto* test = static_cast<TestThread*>(argument);
  bench::name_this_thread(*test->name);
  test->queue->push(test->index);
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  const bool lines = argc == 4 && std::string(argv[3]) == "lines";
  if (argc != 3 && !lines) {
    std::fprintf(stderr, "usage: %s N THREADS [lines]\n", argv[0]);
    return 2;
  }
  const std::size_t count = std::strtoull(argv[1], nullptr, 10);
  const std::size_t limit = bench::thread_limit(argv[2]);
  if (limit == 0) return 2;

  const std::vector<std::string> names = bench::test_names(count);
  std::vector<TestThread> tests(count);
  std::vector<pthread_t> handles(count);
  bench::ResultQueue queue;

  std::size_t next = 0;
  std::size_t running = 0;
  std::size_t passed = 0;
  while (next < count || running > 0) {
    while (running < limit && next < count) {
      tests[next] = TestThread{&names[next], next, &queue};
      if (lines && limit == 1 && !bench::write_text("test " + names[next] + " ... ")) return 1;
      if (pthread_create(&handles[next], nullptr, run_trivial_test, &tests[next]) != 0) {
        std::perror("pthread_create");
        return 1;
      }
      ++next;
      ++running;
    }
    const std::size_t done = queue.pop();
    pthread_join(handles[done], nullptr);
    if (lines) {
      const std::string rest = limit == 1 ? "ok\n" : "test " + names[done] + " ... ok\n";
      if (!bench::write_text(rest)) return 1;
    }
    --running;
    ++passed;
  }
  return passed == count ? 0 : 1;
}
