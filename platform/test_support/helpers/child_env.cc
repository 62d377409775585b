// For each variable named as an argument, writes NAME=value (or NAME unset)
// to standard output, each followed by a NUL byte. Without arguments, writes
// every entry of its environment the same way.
#include <cstdio>
#include <cstdlib>

#ifndef _WIN32
extern char** environ;  // no standard header declares it
#endif

namespace {

char** environment() {
#ifdef _WIN32
  return _environ;
#else
  return environ;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 1) {
    for (char** entry = environment(); *entry != nullptr; ++entry) {
      std::printf("%s%c", *entry, '\0');
    }
    return 0;
  }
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
