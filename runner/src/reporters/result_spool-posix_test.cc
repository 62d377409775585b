// The spool when its scratch file stops taking bytes (a full disk, here a
// file-size limit, which fails a write the same way): nothing of the
// document's structure is lost, and what is left out is said in its place.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <string>

#include "reporters/result_spool.h"

namespace runner {
namespace {

// A limit on the size of the files this process writes, for one scope;
// the signal that a write past it raises is ignored meanwhile, so that the
// write fails with EFBIG instead.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    previous_handler_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::signal(SIGXFSZ, previous_handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  sighandler_t previous_handler_;
};

std::string read_all(ResultSpool& spool) {
  std::string text;
  spool.read_back([&text](std::string_view piece) { text += piece; });
  return text;
}

std::string note(std::size_t left_out) {
  return " [... " + std::to_string(left_out) +
         " bytes left out here: the scratch file of the results could not take them (File too "
         "large (os error 27)) ...] ";
}

TEST(ResultSpool, AScratchFileThatFillsUpCutsOnlyTheOutputAndSaysHowMuch) {
  const std::string kept_output(3 << 20, 'x');
  const std::string lost_output(8 << 20, 'y');
  std::string text;
  {
    const FileSizeLimit limit(6 << 20);
    ResultSpool spool;
    spool.append("<a>");
    spool.append_cuttable(kept_output);  // in memory, then the file's first bytes
    spool.append("</a><b>");
    spool.append_cuttable(lost_output);  // past the limit: the file fails here
    spool.append("</b><c>");
    spool.append_cuttable("zz");
    spool.append_cuttable("z");
    spool.append("</c>");
    text = read_all(spool);
    EXPECT_FALSE(spool.error()) << spool.error()->text();
    EXPECT_EQ(spool.size(), text.size());
  }
  const std::string expected =
      "<a>" + kept_output + "</a><b>" + note(lost_output.size()) + "</b><c>" + note(3) + "</c>";
  ASSERT_EQ(text.size(), expected.size());
  EXPECT_TRUE(text == expected);
}

TEST(ResultSpool, WhatMemoryHeldStaysThereWhenTheScratchFileCannotTakeIt) {
  const std::string held(2 << 20, 'x');
  const std::string spilling(3 << 20, 'y');
  std::string text;
  {
    const FileSizeLimit limit(1 << 20);
    ResultSpool spool;
    spool.append("<a>");
    spool.append_cuttable(held);
    spool.append_cuttable(spilling);  // the spill: the file fails at once
    spool.append("</a>");
    text = read_all(spool);
    EXPECT_FALSE(spool.error());
  }
  EXPECT_TRUE(text == "<a>" + held + note(spilling.size()) + "</a>") << text.size();
}

}  // namespace
}  // namespace runner
