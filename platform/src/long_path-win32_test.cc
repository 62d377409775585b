#include "long_path-win32.h"

#include <string>

#include <gtest/gtest.h>

namespace platform::long_path {
namespace {

TEST(LongPath, PrefixesOnlyAbsolutePathsPastTheClassicLimit) {
  const std::wstring deep(300, L'd');
  struct Case {
    std::wstring path;
    std::wstring for_system;
  } cases[] = {
      {L"C:\\short\\path", L"C:\\short\\path"},
      {L"relative\\" + deep, L"relative\\" + deep},
      {L"C:\\tmp/" + deep + L"\\.\\x", L"\\\\?\\C:\\tmp\\" + deep + L"\\x"},
      {L"C:\\tmp\\" + deep + L"\\..\\x", L"\\\\?\\C:\\tmp\\x"},
      {L"\\\\server\\share\\" + deep, L"\\\\?\\UNC\\server\\share\\" + deep},
      {L"\\\\?\\C:\\" + deep, L"\\\\?\\C:\\" + deep},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(for_system(c.path), c.for_system) << c.path.size();
  }
}

TEST(LongPath, ShowsAPrefixedPathWithoutItsPrefix) {
  EXPECT_EQ(for_display(L"\\\\?\\C:\\tmp\\x"), L"C:\\tmp\\x");
  EXPECT_EQ(for_display(L"\\\\?\\UNC\\server\\share\\x"), L"\\\\server\\share\\x");
  EXPECT_EQ(for_display(L"C:\\tmp\\x"), L"C:\\tmp\\x");
}

}  // namespace
}  // namespace platform::long_path
