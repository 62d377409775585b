// Exits with the status given as its argument, or kills itself with
// SIGKILL when the argument is "signal".
#include <signal.h>

#include <cstdlib>
#include <string_view>

int main(int argc, char** argv) {
  if (argc != 2) return 100;
  if (std::string_view(argv[1]) == "signal") ::raise(SIGKILL);
  return std::atoi(argv[1]);
}
