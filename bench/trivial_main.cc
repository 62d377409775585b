// A C++ program that does next to nothing, linked like the tool: the
// start-up cost that the tool's own start-up is compared with.

#include <fmt/core.h>

#include <iostream>

int main(int argc, char**) {
  // Touch the formatting library and the standard streams, as the tool does,
  // so that neither can be left out of the link.
  std::cout << fmt::format("{}", argc > 1 ? "x" : "");
  return 0;
}
