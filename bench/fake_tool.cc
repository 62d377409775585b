// A stand-in for the tool that writes a given number of megabytes to
// standard output and exits with status 0, whatever its arguments.
//
//   VESK_FAKE_MEGABYTES=100 bench_fake_tool ...

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main() {
  const char* setting = std::getenv("VESK_FAKE_MEGABYTES");
  const long megabytes = setting != nullptr ? std::strtol(setting, nullptr, 10) : 100;
  static char block[1 << 20];
  std::memset(block, 'x', sizeof block);
  for (long i = 0; i < megabytes; ++i) {
    if (std::fwrite(block, 1, sizeof block, stdout) != sizeof block) return 1;
  }
  return 0;
}
