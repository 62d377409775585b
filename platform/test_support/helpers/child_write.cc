// Writes its first argument to standard output and its second to standard
// error, byte for byte.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc != 3) return 100;
  std::fwrite(argv[1], 1, std::strlen(argv[1]), stdout);
  std::fwrite(argv[2], 1, std::strlen(argv[2]), stderr);
  return 0;
}
