// Copies standard input to standard output, byte for byte. With the
// argument "none" it exits at once without reading anything.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "none") == 0) return 0;
  char buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) {
    if (std::fwrite(buffer, 1, n, stdout) != n) return 1;
  }
  return 0;
}
