#include "platform/exit_status.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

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

TEST(ExitStatusNote, SpeaksOfWindowsStatusesOnlyWhereExitCodesAreThem) {
#ifdef _WIN32
  EXPECT_EQ(exit_status_note(-1073741819), windows_status_note(-1073741819));
#else
  // Here -1 is a run ended by a signal.
  EXPECT_EQ(exit_status_note(-1), std::nullopt);
#endif
}

}  // namespace
}  // namespace platform
