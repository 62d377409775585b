// Writes its working directory to standard output, as UTF-8.
#include <cstdio>
#include <filesystem>
#include <string>

int main() {
  const std::u8string text = std::filesystem::current_path().u8string();
  std::fwrite(text.data(), 1, text.size(), stdout);
  return 0;
}
