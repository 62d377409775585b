#pragma once

// Test support: comparing output with an approved copy in runner/src/testdata.
// With RUNNER_UPDATE_APPROVED=1 in the environment the copy is written
// instead (review the difference before committing it).

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace runner::test_support {

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void expect_approved(const std::string& name, const std::string& actual) {
  const std::string path = std::string(RUNNER_TESTDATA_DIR) + "/" + name;
  if (const char* update = std::getenv("RUNNER_UPDATE_APPROVED");
      update != nullptr && std::string(update) == "1") {
    std::ofstream(path, std::ios::binary) << actual;
    return;
  }
  std::ifstream probe(path);
  ASSERT_TRUE(probe.good()) << "no approved copy " << path
                            << "; run with RUNNER_UPDATE_APPROVED=1 to write it";
  EXPECT_EQ(actual, read_file(path)) << "output differs from the approved copy " << path;
}

}  // namespace runner::test_support
