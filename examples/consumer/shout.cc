// shout: the tool that the example's golden tests test. It writes its input
// in capital letters.
//
//   shout [--exclaim] [FILE...]   FILEs (or standard input), capitalised;
//                                 --exclaim ends every line with '!'
//   shout --env NAME              the environment variable's value
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool copy_shouting(std::FILE* in, bool exclaim) {
  for (int c; (c = std::fgetc(in)) != EOF;) {
    if (c == '\n' && exclaim) std::putchar('!');
    std::putchar(std::toupper(c));
  }
  return std::ferror(in) == 0;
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
  int first_file = 1;
  for (; first_file < argc && argv[first_file][0] == '-'; ++first_file) {
    if (std::strcmp(argv[first_file], "--exclaim") != 0) {
      std::fprintf(stderr, "shout: unknown option '%s'\nusage: shout [--exclaim] [FILE...]\n",
                   argv[first_file]);
      return 2;
    }
    exclaim = true;
  }
  if (first_file == argc) return copy_shouting(stdin, exclaim) ? 0 : 1;
  for (int i = first_file; i < argc; ++i) {
    std::FILE* file = std::fopen(argv[i], "rb");
    if (file == nullptr) {
      std::fprintf(stderr, "shout: cannot open '%s'\n", argv[i]);
      return 1;
    }
    const bool read = copy_shouting(file, exclaim);
    std::fclose(file);
    if (!read) return 1;
  }
  return 0;
}
