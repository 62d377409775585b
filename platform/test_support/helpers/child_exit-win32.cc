// Exits with the status given as its argument, a number that may need all
// 32 bits (3221225477 is 0xC0000005, an access violation's status).
#include <windows.h>

#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 2) return 100;
  ExitProcess(static_cast<UINT>(std::strtoul(argv[1], nullptr, 10)));
}
