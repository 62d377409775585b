// A child that never ends and has a child of its own: writes "started\n",
// forks, and the grandchild writes its pid to the file named by the first
// argument; then both wait for ever. With "stubborn" as the second
// argument both ignore SIGTERM.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string_view>

int main(int argc, char** argv) {
  if (argc < 2) return 100;
  if (argc > 2 && std::string_view(argv[2]) == "stubborn") ::signal(SIGTERM, SIG_IGN);
  std::fputs("started\n", stdout);
  std::fflush(stdout);
  const pid_t pid = ::fork();
  if (pid < 0) return 100;
  if (pid == 0) {
    // Written to a new name and renamed, so that a reader never sees half.
    const std::string_view target = argv[1];
    char partial[4096];
    std::snprintf(partial, sizeof partial, "%s.partial", argv[1]);
    std::FILE* file = std::fopen(partial, "w");
    if (file == nullptr) return 100;
    std::fprintf(file, "%d\n", static_cast<int>(::getpid()));
    std::fclose(file);
    std::rename(partial, target.data());
  }
  for (;;) ::pause();
}
