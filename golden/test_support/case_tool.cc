// A tool for the data-case tests: runs its arguments as steps, in order.
//   cwd              prints "cwd: <working directory>"
//   env NAME         prints "NAME=<value>" ("NAME unset" when it is not set)
//   write FILE TEXT  writes TEXT and a line feed to FILE (directories made)
//   remove FILE      removes FILE
//   warn TEXT        prints TEXT and a line feed to standard error
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
#ifdef _WIN32
  // Line feeds as written: the tests compare the streams byte for byte.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
  for (int i = 1; i < argc; ++i) {
    const std::string step = argv[i];
    const auto operand = [&]() -> std::string {
      if (i + 1 >= argc) std::exit(100);
      return argv[++i];
    };
    if (step == "cwd") {
      const std::u8string text = fs::current_path().u8string();
      std::printf("cwd: %.*s\n", static_cast<int>(text.size()),
                  reinterpret_cast<const char*>(text.data()));
    } else if (step == "env") {
      const std::string name = operand();
      const char* value = std::getenv(name.c_str());
      if (value == nullptr) {
        std::printf("%s unset\n", name.c_str());
      } else {
        std::printf("%s=%s\n", name.c_str(), value);
      }
    } else if (step == "write") {
      const fs::path file = operand();
      const std::string text = operand();
      if (file.has_parent_path()) fs::create_directories(file.parent_path());
      std::ofstream(file, std::ios::binary) << text << '\n';
    } else if (step == "remove") {
      fs::remove(operand());
    } else if (step == "warn") {
      std::fprintf(stderr, "%s\n", operand().c_str());
    } else {
      return 100;
    }
  }
  return 0;
}
