#include "reporters/result_spool.h"

#include <gtest/gtest.h>

#include <string>

namespace runner {
namespace {

std::string read_all(ResultSpool& spool) {
  std::string text;
  spool.read_back([&text](std::string_view piece) { text += piece; });
  return text;
}

TEST(ResultSpool, GivesBackEverythingInOrderBeforeAndAfterOutgrowingMemory) {
  ResultSpool spool;
  std::string expected;
  const auto append = [&](const std::string& bytes) {
    spool.append(bytes);
    expected += bytes;
  };
  append("<small/>");
  EXPECT_EQ(read_all(spool), expected);
  // Past the memory limit the spool moves to a scratch file; reading back
  // and appending may alternate.
  for (int i = 0; i < 3; ++i) {
    append(std::string(ResultSpool::kMemoryLimit / 2 + 1, static_cast<char>('a' + i)));
    EXPECT_EQ(read_all(spool), expected);
  }
  append(std::string("\0tail", 5));
  EXPECT_EQ(read_all(spool), expected);
  EXPECT_EQ(spool.size(), expected.size());
  EXPECT_FALSE(spool.error());
}

}  // namespace
}  // namespace runner
