// For each signal number given, writes "NUMBER ACTION", the action being
// "ignored", "default" or "caught"; then "blocked NUMBER" for each signal
// that it starts with blocked.
#include <signal.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const int number = std::atoi(argv[i]);
    struct sigaction action = {};
    if (::sigaction(number, nullptr, &action) != 0) return 100;
    const char* shown = action.sa_handler == SIG_IGN   ? "ignored"
                        : action.sa_handler == SIG_DFL ? "default"
                                                       : "caught";
    std::printf("%d %s\n", number, shown);
  }
  sigset_t blocked;
  if (::sigprocmask(SIG_BLOCK, nullptr, &blocked) != 0) return 101;
  for (int number = 1; number < NSIG; ++number) {
    if (::sigismember(&blocked, number) == 1) std::printf("blocked %d\n", number);
  }
  return 0;
}
