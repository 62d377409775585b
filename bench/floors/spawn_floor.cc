// The least a child-process runner can do: for each of N runs, make three
// close-on-exec pipes, posix_spawn the program on them, close its input,
// drain both output pipes with poll and wait for the exit status. Where the
// runs happen is the mode:
//
//   workers          THREADS long-lived workers share the runs;
//   thread-per-run   each run on a new thread named after its test, at most
//                    THREADS at once, as a runner that gives every test a
//                    thread of its own must: at one, each started and
//                    joined in turn; at more, each result handed back
//                    through a queue to the main thread, which joins its
//                    thread.
//
//   bench_spawn_floor N THREADS workers|thread-per-run PROGRAM [ARGS...]

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bench_names.h"
#include "floors/floor_steps.h"
#include "floors/result_queue.h"

extern char** environ;

namespace {

struct Pipe {
  int read_end = -1;
  int write_end = -1;
};

bool make_pipe(Pipe& pipe) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return false;
  pipe.read_end = ends[0];
  pipe.write_end = ends[1];
  return true;
}

// Reads both descriptors to end of stream at once, keeping the bytes as a
// real runner must.
void drain(int out, int err, std::string& out_bytes, std::string& err_bytes) {
  pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
  std::string* sinks[2] = {&out_bytes, &err_bytes};
  int open = 2;
  char buffer[65536];
  while (open > 0) {
    if (poll(fds, 2, -1) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(got));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

// Says what failed on the thread that saw it: errno is that thread's own.
bool run_once(char** argv) {
  Pipe in, out, err;
  if (!make_pipe(in) || !make_pipe(out) || !make_pipe(err)) {
    std::perror("pipe2");
    return false;
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in.read_end, 0);
  posix_spawn_file_actions_adddup2(&actions, out.write_end, 1);
  posix_spawn_file_actions_adddup2(&actions, err.write_end, 2);
  pid_t pid = 0;
  const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(in.read_end);
  close(out.write_end);
  close(err.write_end);
  if (failed != 0) {
    close(in.write_end);
    close(out.read_end);
    close(err.read_end);
    std::fprintf(stderr, "posix_spawnp %s: %s\n", argv[0], std::strerror(failed));
    return false;
  }
  close(in.write_end);

  std::string out_bytes, err_bytes;
  drain(out.read_end, err.read_end, out_bytes, err_bytes);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  return true;
}

// THREADS long-lived workers, the main thread one of them.
bool run_on_workers(std::size_t count, std::size_t workers, char** child_argv) {
  std::atomic<std::size_t> next{0};
  std::atomic<bool> all_ok{true};
  auto work = [&] {
    while (next.fetch_add(1) < count) {
      if (!run_once(child_argv)) all_ok = false;
    }
  };
  std::vector<std::thread> pool;
  for (std::size_t i = 1; i < workers; ++i) pool.emplace_back(work);
  work();
  for (auto& thread : pool) thread.join();
  return all_ok;
}

struct RunThread {
  const std::string* name;
  std::size_t index;
  char** child_argv;
  bench::ResultQueue* queue;  // null at one thread: the join says it is done
  bool ok;
};

void* run_on_its_thread(void* argument) {
  auto* run = static_cast<RunThread*>(argument);
  bench::name_this_thread(*run->name);
  run->ok = run_once(run->child_argv);
  if (run->queue != nullptr) run->queue->push(run->index);
  return nullptr;
}

// A new thread per run, at most `limit` at once. A thread that cannot be
// started ends the starts; the threads running are still joined.
bool run_on_new_threads(std::size_t count, std::size_t limit, char** child_argv) {
  const std::vector<std::string> names = bench::test_names(count);
  std::vector<RunThread> runs(count);
  std::vector<pthread_t> handles(count);
  bench::ResultQueue queue;
  bool all_ok = true;
  std::size_t next = 0;
  std::size_t running = 0;
  while (next < count || running > 0) {
    while (running < limit && next < count) {
      runs[next] = RunThread{&names[next], next, child_argv, limit > 1 ? &queue : nullptr, false};
      if (const int failed =
              pthread_create(&handles[next], nullptr, run_on_its_thread, &runs[next])) {
        std::fprintf(stderr, "pthread_create: %s\n", std::strerror(failed));
        all_ok = false;
        count = next;
        break;
      }
      ++next;
      ++running;
    }
    const std::size_t done = limit > 1 ? queue.pop() : next - 1;
    pthread_join(handles[done], nullptr);
    all_ok = all_ok && runs[done].ok;
    --running;
  }
  return all_ok;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc >= 5 ? argv[3] : "";
  if (mode != "workers" && mode != "thread-per-run") {
    std::fprintf(stderr, "usage: %s N THREADS workers|thread-per-run PROGRAM [ARGS...]\n", argv[0]);
    return 2;
  }
  const std::size_t count = std::strtoull(argv[1], nullptr, 10);
  const std::size_t threads = bench::thread_limit(argv[2]);
  if (threads == 0) return 2;
  char** child_argv = argv + 4;
  const bool all_ok = mode == "workers" ? run_on_workers(count, threads, child_argv)
                                        : run_on_new_threads(count, threads, child_argv);
  return all_ok ? 0 : 1;
}
