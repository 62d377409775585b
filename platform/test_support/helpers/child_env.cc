// For each variable named as an argument, writes NAME=value (or NAME unset)
// to standard output, each followed by a NUL byte.
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const char* value = std::getenv(argv[i]);
    if (value != nullptr) {
      std::printf("%s=%s%c", argv[i], value, '\0');
    } else {
      std::printf("%s unset%c", argv[i], '\0');
    }
  }
  return 0;
}
