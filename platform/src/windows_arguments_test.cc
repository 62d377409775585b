#include "golden_runner/platform/windows_arguments.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// The child side of these rules runs under Wine (process-win32_test.cc);
// here the line itself is checked, on every system.
TEST(AppendWindowsArgument, QuotesAndEscapesOnlyWhereTheRuntimeNeedsIt) {
  const struct {
    const wchar_t* arg;
    const wchar_t* appended;
  } cases[] = {
      {L"plain", L" plain"},
      {L"", L" \"\""},
      {L"two words", L" \"two words\""},
      {L"tab\there", L" \"tab\there\""},
      {L"in\"side", L" \"in\\\"side\""},
      {L"back\\slash", L" back\\slash"},                    // no quotes: backslashes stay
      {L"trailing two\\\\", L" \"trailing two\\\\\\\\\""},  // doubled before the closing quote
      {L"back\\\"slash quote", L" \"back\\\\\\\"slash quote\""},
  };
  for (const auto& c : cases) {
    std::wstring line = L"\"program\"";
    append_windows_argument(line, c.arg);
    EXPECT_EQ(line, std::wstring(L"\"program\"") + c.appended);
  }
}

}  // namespace
}  // namespace platform
