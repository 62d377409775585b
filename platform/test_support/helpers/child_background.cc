// Leaves a background process behind that holds both output streams: the
// child writes "started\n" and exits at once; the background process
// writes "finished\n" after a pause, then exits.
#include <unistd.h>

#include <cstdio>

int main() {
  std::fputs("started\n", stdout);
  std::fflush(stdout);
  const pid_t pid = ::fork();
  if (pid < 0) return 100;
  if (pid == 0) {
    ::usleep(300 * 1000);
    std::fputs("finished\n", stdout);
    std::fputs("background done\n", stderr);
    return 0;
  }
  return 0;
}
