// Times two programs in turn, A then B, round after round, so that a
// machine whose load drifts over the run slows both sides of each pair
// alike. Prints one line per round: the wall time of A and of B, then the
// CPU time (user and system) of each, in seconds:
//
//   A_WALL B_WALL A_CPU B_CPU
//
//   bench_pairs ROUNDS SINK -- A [ARGS...] -- B [ARGS...]
//
// SINK is where both programs' standard output goes: `null` (/dev/null) or
// `pipe`, a pipe that one long-lived `cat` drains into /dev/null for the
// whole session, as a CI log reader would. Standard input is /dev/null,
// standard error is inherited. One unrecorded warm-up round comes first.
// A program that cannot be started or ends with a status other than 0 stops
// the session with status 1.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

extern char** environ;

namespace {

double now_seconds() {
  timespec time{};
  clock_gettime(CLOCK_MONOTONIC, &time);
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
}

double seconds_of(const timeval& time) {
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) * 1e-6;
}

// Waits for `pid`; its exit status, or -1 when it ended without one. Sets
// `cpu` to the CPU time it used (its own and its children's).
int wait_for(pid_t pid, double* cpu = nullptr) {
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0) {
  }
  if (cpu != nullptr) *cpu = seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

pid_t spawn(char** argv, int input, int output) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input, 0);
  posix_spawn_file_actions_adddup2(&actions, output, 1);
  pid_t pid = -1;
  const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    std::fprintf(stderr, "bench_pairs: cannot start %s: %s\n", argv[0], std::strerror(failed));
    std::exit(1);
  }
  return pid;
}

struct Times {
  double wall = 0;
  double cpu = 0;
};

// Wall and CPU time of one run of `argv`.
Times time_once(char** argv, int input, int output) {
  Times times;
  const double start = now_seconds();
  const int status = wait_for(spawn(argv, input, output), &times.cpu);
  times.wall = now_seconds() - start;
  if (status != 0) {
    std::fprintf(stderr, "bench_pairs: %s ended with status %d\n", argv[0], status);
    std::exit(1);
  }
  return times;
}

// The argument lists after each "--", null-terminated for posix_spawn.
std::vector<std::vector<char*>> split_commands(int argc, char** argv) {
  std::vector<std::vector<char*>> commands;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0) {
      commands.emplace_back();
    } else if (!commands.empty()) {
      commands.back().push_back(argv[i]);
    }
  }
  for (auto& command : commands) command.push_back(nullptr);
  return commands;
}

int usage() {
  std::fprintf(stderr, "usage: bench_pairs ROUNDS null|pipe -- A [ARGS...] -- B [ARGS...]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  const long rounds = std::strtol(argv[1], nullptr, 10);
  const std::string sink = argv[2];
  auto commands = split_commands(argc - 3, argv + 3);
  if (rounds <= 0 || (sink != "null" && sink != "pipe") || commands.size() != 2 ||
      commands[0].size() < 2 || commands[1].size() < 2) {
    return usage();
  }

  const int null_device = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null_device < 0) {
    std::perror("bench_pairs: /dev/null");
    return 1;
  }
  int output = null_device;
  pid_t reader = -1;
  int ends[2] = {-1, -1};
  if (sink == "pipe") {
    if (pipe2(ends, O_CLOEXEC) != 0) {
      std::perror("bench_pairs: pipe");
      return 1;
    }
    char cat[] = "cat";
    char* reader_argv[] = {cat, nullptr};
    reader = spawn(reader_argv, ends[0], null_device);
    close(ends[0]);
    output = ends[1];
  }

  time_once(commands[0].data(), null_device, output);
  time_once(commands[1].data(), null_device, output);
  for (long round = 0; round < rounds; ++round) {
    const Times a = time_once(commands[0].data(), null_device, output);
    const Times b = time_once(commands[1].data(), null_device, output);
    std::printf("%.6f %.6f %.6f %.6f\n", a.wall, b.wall, a.cpu, b.cpu);
    std::fflush(stdout);
  }

  if (reader > 0) {
    close(ends[1]);
    wait_for(reader);
  }
  return 0;
}
