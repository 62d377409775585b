/*
 * Checks the notes and the fault test for Windows statuses on every platform, as that code is
 * plain arithmetic and a table. The last two tests cover the functions whose answer depends on the
 * platform, so their expectations are split by _WIN32.
 */
#include "golden_runner/platform/exit_status.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// 2147483647 is the largest code without the top bit and still gets no note. The last two cases
// are not in the table, so their notes stop after the hex number.
TEST(WindowsStatusNote, ShowsAStatusWithTheTopBitSetInHexNamingTheCommonOnes) {
  struct Case {
    std::int32_t code;
    std::optional<std::string> note;
  } cases[] = {
      {0, std::nullopt},
      {255, std::nullopt},
      {2147483647, std::nullopt},
      {-1073741819, "exit status 0xC0000005: STATUS_ACCESS_VIOLATION (access violation)"},
      {-1073741571, "exit status 0xC00000FD: STATUS_STACK_OVERFLOW (stack overflow)"},
      {-1073741510, "exit status 0xC000013A: STATUS_CONTROL_C_EXIT (ended by Ctrl-C)"},
      {-1073741515,
       "exit status 0xC0000135: STATUS_DLL_NOT_FOUND (a DLL the program needs was not found)"},
      {-532462766, "exit status 0xE0434352"},
      {-1, "exit status 0xFFFFFFFF"},
  };
  for (const Case& c : cases) EXPECT_EQ(windows_status_note(c.code), c.note) << c.code;
}

TEST(WindowsFaultStatus, TheSystemsErrorStatusesAndABreakpointButNoExitOfAProgramsOwn) {
  // The statuses are written unsigned to be readable in hex, and cast to the signed exit code for
  // the call. 0xC0000374 shows that a fault needs no entry in the table, 0xC0010001 that the top
  // bits alone do not make one.
  const struct {
    std::uint32_t status;
    bool fault;
  } cases[] = {
      {0xC0000005, true},  // access violation
      {0xC000013A, true},  // Ctrl-C
      {0xC0000409, true},  // fast fail (abort)
      {0xC0000374, true},  // heap corruption, not in the table of names
      {0x80000003, true},  // breakpoint
      {0, false},          {1, false}, {0xFFFFFFFF, false},  // exit(-1)
      {0xFFFFFFFE, false},                                   // exit(-2)
      {0xE0434352, false},                                   // a status a program raises itself
      {0xC0010001, false},                                   // another facility's
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_windows_fault_status(static_cast<std::int32_t>(c.status)), c.fault) << c.status;
  }
}

// The same -1 has two meanings: on Windows a program can exit with it, elsewhere it stands for an
// end by a signal. An ordinary code such as 101 is an exit code on both.
TEST(EndedWithoutExitCode, IsAnEndBySignalHereAndAFaultStatusOnWindows) {
  EXPECT_FALSE(ended_without_exit_code(0));
  EXPECT_FALSE(ended_without_exit_code(101));
#ifdef _WIN32
  EXPECT_FALSE(ended_without_exit_code(-1));  // a program's own exit(-1)
  EXPECT_TRUE(ended_without_exit_code(-1073741819));
#else
  EXPECT_TRUE(ended_without_exit_code(-1));
#endif
}

TEST(ExitStatusNote, SpeaksOfWindowsStatusesOnlyWhereExitCodesAreThem) {
#ifdef _WIN32
  // Compared with windows_status_note rather than a fixed text, so the wording is checked in one
  // place only.
  EXPECT_EQ(exit_status_note(-1073741819), windows_status_note(-1073741819));
#else
  // Here -1 is a run ended by a signal.
  EXPECT_EQ(exit_status_note(-1), std::nullopt);
#endif
}

}  // namespace
}  // namespace platform
