// A library preloaded into the suite (LD_PRELOAD) that makes one call of one
// system function fail, to show what the suite does when the system says no.
//
//   FAILING_CALL        the function: write, read, open, pipe2, spawn,
//                       pthread_create, mkdir, rename, fsync, mmap or fwrite
//   FAILING_CALL_AT     which call of it fails, counting from 1; 0 fails none
//   FAILING_CALL_COUNT  a file that receives, at a normal exit, how many
//                       calls there were
//
// open stands for open and openat; spawn for posix_spawn and posix_spawnp;
// mkdir and rename for their *at forms too; mmap is the suite's own calls
// (the C library's allocator maps memory without it): the blocks that keep
// a tool's output, thread stacks; fwrite is a write through a C stream (the
// scratch files of the result document and of a large failure text), whose
// own writes the C library makes without the preloaded write. The failure
// is the error a loaded system gives (see kFailures). At load the library
// takes these settings and LD_PRELOAD out of the environment, so the
// children the suite starts run without it: only the suite's own calls
// count.

#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct Failure {
  const char* function;
  int error;
};

constexpr Failure kFailures[] = {
    {"write", EIO},    {"read", EIO},      {"open", EMFILE},
    {"pipe2", EMFILE}, {"spawn", EAGAIN},  {"pthread_create", EAGAIN},
    {"mkdir", ENOSPC}, {"rename", EIO},    {"fsync", EIO},
    {"mmap", ENOMEM},  {"fwrite", ENOSPC},
};

const Failure* chosen = nullptr;
long failing_at = 0;
char count_file[4096];
std::atomic<long> calls{0};

// Whether this call of `function` is the one that fails (and counts it).
bool fails(const char* function) {
  if (chosen == nullptr || std::strcmp(chosen->function, function) != 0) return false;
  return calls.fetch_add(1) + 1 == failing_at;
}

template <class F>
F next(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

using WriteFn = ssize_t (*)(int, const void*, size_t);
using OpenFn = int (*)(const char*, int, ...);

__attribute__((constructor)) void take_settings() {
  const char* function = std::getenv("FAILING_CALL");
  const char* at = std::getenv("FAILING_CALL_AT");
  const char* count = std::getenv("FAILING_CALL_COUNT");
  if (function != nullptr) {
    for (const Failure& failure : kFailures) {
      if (std::strcmp(failure.function, function) == 0) chosen = &failure;
    }
  }
  if (at != nullptr) failing_at = std::strtol(at, nullptr, 10);
  if (count != nullptr) std::snprintf(count_file, sizeof count_file, "%s", count);
  for (const char* name : {"FAILING_CALL", "FAILING_CALL_AT", "FAILING_CALL_COUNT", "LD_PRELOAD"}) {
    ::unsetenv(name);
  }
}

__attribute__((destructor)) void write_count() {
  if (count_file[0] == '\0') return;
  static const auto real_open = next<OpenFn>("open");
  static const auto real_write = next<WriteFn>("write");
  const int fd = real_open(count_file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  char text[32];
  const int length = std::snprintf(text, sizeof text, "%ld\n", calls.load());
  [[maybe_unused]] const ssize_t written = real_write(fd, text, static_cast<size_t>(length));
  ::close(fd);
}

// The mode argument of the open family, present only with O_CREAT or
// O_TMPFILE.
mode_t mode_of(int flags, va_list args) {
  return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(args, mode_t) : 0;
}

}  // namespace

#define FAIL_WITH_ERRNO(function) \
  if (fails(function)) {          \
    errno = chosen->error;        \
    return -1;                    \
  }

extern "C" {

ssize_t write(int fd, const void* bytes, size_t count) {
  static const auto real = next<WriteFn>("write");
  FAIL_WITH_ERRNO("write");
  return real(fd, bytes, count);
}

ssize_t read(int fd, void* bytes, size_t count) {
  static const auto real = next<ssize_t (*)(int, void*, size_t)>("read");
  FAIL_WITH_ERRNO("read");
  return real(fd, bytes, count);
}

// open is openat from the working directory, and counts as one call.
int openat(int dir, const char* path, int flags, ...) {
  static const auto real = next<int (*)(int, const char*, int, ...)>("openat");
  va_list args;
  va_start(args, flags);
  const mode_t mode = mode_of(flags, args);
  va_end(args);
  FAIL_WITH_ERRNO("open");
  return real(dir, path, flags, mode);
}

int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = mode_of(flags, args);
  va_end(args);
  return openat(AT_FDCWD, path, flags, mode);
}

int pipe2(int fds[2], int flags) {
  static const auto real = next<int (*)(int*, int)>("pipe2");
  FAIL_WITH_ERRNO("pipe2");
  return real(fds, flags);
}

int mkdir(const char* path, mode_t mode) {
  static const auto real = next<int (*)(const char*, mode_t)>("mkdir");
  FAIL_WITH_ERRNO("mkdir");
  return real(path, mode);
}

int mkdirat(int dir, const char* path, mode_t mode) {
  static const auto real = next<int (*)(int, const char*, mode_t)>("mkdirat");
  FAIL_WITH_ERRNO("mkdir");
  return real(dir, path, mode);
}

int rename(const char* from, const char* to) {
  static const auto real = next<int (*)(const char*, const char*)>("rename");
  FAIL_WITH_ERRNO("rename");
  return real(from, to);
}

int renameat(int from_dir, const char* from, int to_dir, const char* to) {
  static const auto real = next<int (*)(int, const char*, int, const char*)>("renameat");
  FAIL_WITH_ERRNO("rename");
  return real(from_dir, from, to_dir, to);
}

int fsync(int fd) {
  static const auto real = next<int (*)(int)>("fsync");
  FAIL_WITH_ERRNO("fsync");
  return real(fd);
}

// These two give the error number instead of setting errno.
int posix_spawn(pid_t* pid, const char* path, const posix_spawn_file_actions_t* actions,
                const posix_spawnattr_t* attributes, char* const argv[], char* const envp[]) {
  static const auto real = next<decltype(&::posix_spawn)>("posix_spawn");
  if (fails("spawn")) return chosen->error;
  return real(pid, path, actions, attributes, argv, envp);
}

int posix_spawnp(pid_t* pid, const char* file, const posix_spawn_file_actions_t* actions,
                 const posix_spawnattr_t* attributes, char* const argv[], char* const envp[]) {
  static const auto real = next<decltype(&::posix_spawnp)>("posix_spawnp");
  if (fails("spawn")) return chosen->error;
  return real(pid, file, actions, attributes, argv, envp);
}

// A stream that takes nothing, as on a full disk: the C library would set
// the stream's error indicator too, which nothing here reads.
size_t fwrite(const void* bytes, size_t size, size_t count, FILE* stream) {
  static const auto real = next<decltype(&::fwrite)>("fwrite");
  if (fails("fwrite")) {
    errno = chosen->error;
    return 0;
  }
  return real(bytes, size, count, stream);
}

void* mmap(void* address, size_t length, int protection, int flags, int fd, off_t offset) {
  static const auto real = next<decltype(&::mmap)>("mmap");
  if (fails("mmap")) {
    errno = chosen->error;
    return MAP_FAILED;
  }
  return real(address, length, protection, flags, fd, offset);
}

int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                   void* argument) {
  static const auto real = next<decltype(&::pthread_create)>("pthread_create");
  if (fails("pthread_create")) return chosen->error;
  return real(thread, attributes, start, argument);
}

}  // extern "C"
