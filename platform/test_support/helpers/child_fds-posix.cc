// Writes the numbers of its open file descriptors, one per line, leaving
// out the one that lists them.
#include <dirent.h>

#include <cstdio>
#include <cstdlib>

int main() {
  DIR* listing = ::opendir("/proc/self/fd");
  if (listing == nullptr) return 100;
  const int own = ::dirfd(listing);
  while (const dirent* entry = ::readdir(listing)) {
    if (entry->d_name[0] == '.') continue;
    const int fd = std::atoi(entry->d_name);
    if (fd != own) std::printf("%d\n", fd);
  }
  ::closedir(listing);
  return 0;
}
