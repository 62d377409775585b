// shout: the tool that the example's golden tests test. It writes its input
// in capital letters.
//
//   shout [--exclaim] [--to OUT] [FILE...]
//       FILEs (or standard input), capitalised; --exclaim ends every line
//       with '!'; --to writes them to OUT instead and says so, with the date
//   shout --env NAME              the environment variable's value
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>

namespace {

bool copy_shouting(std::FILE* in, std::FILE* out, bool exclaim) {
  for (int c; (c = std::fgetc(in)) != EOF;) {
    if (c == '\n' && exclaim) std::fputc('!', out);
    std::fputc(std::toupper(c), out);
  }
  return std::ferror(in) == 0;
}

// "wrote /abs/path/OUT on 2024-05-01"
void say_written(const char* name) {
  char date[16];
  const std::time_t now = std::time(nullptr);
  std::strftime(date, sizeof date, "%Y-%m-%d", std::localtime(&now));
  const std::string path = (std::filesystem::current_path() / name).generic_string();
  std::printf("wrote %s on %s\n", path.c_str(), date);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--env") == 0) {
    const char* value = std::getenv(argv[2]);
    if (value == nullptr) {
      std::fprintf(stderr, "shout: %s is not set\n", argv[2]);
      return 3;
    }
    std::printf("%s\n", value);
    return 0;
  }
  bool exclaim = false;
  const char* to = nullptr;
  int first_file = 1;
  for (; first_file < argc && argv[first_file][0] == '-'; ++first_file) {
    if (std::strcmp(argv[first_file], "--to") == 0 && first_file + 1 < argc) {
      to = argv[++first_file];
      continue;
    }
    if (std::strcmp(argv[first_file], "--exclaim") != 0) {
      std::fprintf(stderr,
                   "shout: unknown option '%s'\nusage: shout [--exclaim] [--to OUT] [FILE...]\n",
                   argv[first_file]);
      return 2;
    }
    exclaim = true;
  }
  std::FILE* out = stdout;
  if (to != nullptr && (out = std::fopen(to, "wb")) == nullptr) {
    std::fprintf(stderr, "shout: cannot write '%s'\n", to);
    return 1;
  }
  bool read = true;
  if (first_file == argc) read = copy_shouting(stdin, out, exclaim);
  for (int i = first_file; read && i < argc; ++i) {
    std::FILE* file = std::fopen(argv[i], "rb");
    if (file == nullptr) {
      std::fprintf(stderr, "shout: cannot open '%s'\n", argv[i]);
      return 1;
    }
    read = copy_shouting(file, out, exclaim);
    std::fclose(file);
  }
  if (out != stdout) {
    std::fclose(out);
    say_written(to);
  }
  return read ? 0 : 1;
}
