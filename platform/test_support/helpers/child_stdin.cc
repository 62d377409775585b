// Reads standard input to its end and writes how many bytes came.
#include <cstdio>

int main() {
  unsigned long count = 0;
  while (std::getchar() != EOF) ++count;
  std::printf("%lu", count);
  return 0;
}
