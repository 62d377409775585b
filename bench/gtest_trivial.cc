// GoogleTest with N trivial tests registered in a loop, for comparison with
// the runner on the same work.
//
//   bench_gtest_trivial N [GTEST FLAGS...]

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "bench_names.h"

namespace {

class TrivialTest : public testing::Test {
 public:
  void TestBody() override {}
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::size_t count = std::strtoull(argv[1], nullptr, 10);
  for (const std::string& name : bench::test_names(count)) {
    testing::RegisterTest("Trivial", name.c_str(), nullptr, nullptr, __FILE__, __LINE__,
                          []() -> testing::Test* { return new TrivialTest; });
  }
  argv[1] = argv[0];
  int rest = argc - 1;
  testing::InitGoogleTest(&rest, argv + 1);
  return RUN_ALL_TESTS();
}
