// The golden suite: every case registered in cases.cc, handed to the runner.

#include "bless.h"
#include "runner/runner.h"
#include "runner/test.h"

int main(int argc, char** argv) {
  golden_vesk::start_bless_mode();
  runner::runner_main(runner::arguments(argc, argv), runner::registered_tests());
  return 0;
}
