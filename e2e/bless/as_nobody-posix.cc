// as_nobody PROGRAM [ARGS...]: runs PROGRAM as the user nobody when started
// as root (for whom file permissions do not hold), otherwise as it is. The
// environment passes through unchanged.

#include <grp.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: as_nobody PROGRAM [ARGS...]\n", stderr);
    return 2;
  }
  constexpr uid_t kNobody = 65534;
  if (geteuid() == 0 &&
      (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
    std::perror("as_nobody");
    return 2;
  }
  execv(argv[1], argv + 1);
  std::perror("as_nobody: exec");
  return 127;
}
