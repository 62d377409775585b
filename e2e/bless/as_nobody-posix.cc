// as_nobody PROGRAM [ARGS...]: runs PROGRAM as the user nobody when started
// as root (for whom file permissions do not hold), otherwise as it is. The
// environment passes through unchanged.
//
// Nobody keeps one capability of root's: looking up and reading any path
// (CAP_DAC_READ_SEARCH), so that a checkout under a directory that only
// root may enter (/root, a private temporary directory) is still within
// reach, while writing follows the permissions as for any other user. Where
// that cannot be kept and the program is out of nobody's reach, it ends
// with status 77 and says why.

#include <grp.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr uid_t kNobody = 65534;
constexpr int kOutOfReach = 77;

// After the change of user: the capability in every set that an exec
// hands on (ambient included). Best effort.
void keep_read_search() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2] = {};
  const unsigned bit = 1u << CAP_DAC_READ_SEARCH;
  data[0].effective = data[0].permitted = data[0].inheritable = bit;
  if (syscall(SYS_capset, &header, data) != 0) return;
  prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_RAISE, CAP_DAC_READ_SEARCH, 0, 0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: as_nobody PROGRAM [ARGS...]\n", stderr);
    return 2;
  }
  if (geteuid() == 0) {
    // Kept through setuid, then narrowed to the one capability.
    prctl(PR_SET_KEEPCAPS, 1, 0, 0, 0);
    if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) {
      std::perror("as_nobody");
      return 2;
    }
    keep_read_search();
  }
  execv(argv[1], argv + 1);
  const int error = errno;
  if (error == EACCES) {
    std::fprintf(stderr,
                 "as_nobody: %s is out of reach of the user nobody (%s): a directory on its "
                 "path may be entered by root only, and the capability to look up any path "
                 "could not be kept\n",
                 argv[1], std::strerror(error));
    return kOutOfReach;
  }
  std::fprintf(stderr, "as_nobody: exec: %s\n", std::strerror(error));
  return 127;
}
