#pragma once

// child_flood's behaviour, shared by its system forms, which differ only in
// how they write a standard stream.

#include <cstdlib>
#include <string>
#include <string_view>

namespace helpers {

enum class Stream { out, err };

inline std::string pattern(std::size_t size, std::size_t modulus) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i % modulus);
  return bytes;
}

// `write_all(Stream, std::string_view)` writes every byte or gives false.
template <typename WriteAll>
int flood(int argc, char** argv, WriteAll write_all) {
  if (argc != 2) return 100;
  const auto size = static_cast<std::size_t>(std::strtoull(argv[1], nullptr, 10));
  const std::string out = pattern(size, 251);
  const std::string err = pattern(size, 241);
  const std::string_view err_view(err);
  const bool ok = write_all(Stream::err, err_view.substr(0, size / 2)) &&
                  write_all(Stream::out, std::string_view(out)) &&
                  write_all(Stream::err, err_view.substr(size / 2));
  return ok ? 0 : 1;
}

}  // namespace helpers
