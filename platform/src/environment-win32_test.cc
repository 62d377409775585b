/*
 * Sets a variable to raw UTF-16 through the Windows call and checks what the two narrow lookups
 * make of it. In each case exactly one of them has a value: the text, or the quoted literal.
 */
#include "golden_runner/platform/environment.h"

#include <windows.h>

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace platform {
namespace {

// A variable of this process set to UTF-16 that need not be valid, for one
// scope.
class WideVariable {
 public:
  // Only the pointer is kept, so the name must outlive this object; a string literal does.
  WideVariable(const wchar_t* name, const std::wstring& value) : name_(name) {
    SetEnvironmentVariableW(name_, value.c_str());
  }
  WideVariable(const WideVariable&) = delete;
  WideVariable& operator=(const WideVariable&) = delete;
  // A null value deletes the variable, so no case sees the one before it.
  ~WideVariable() { SetEnvironmentVariableW(name_, nullptr); }

 private:
  const wchar_t* name_;
};

TEST(EnvironmentOnWindows, NamesEachUnpairedSurrogateAndQuotesTheRest) {
  // The last case has a low half alone and a high half as the very last unit, where there is no
  // next unit to look at. The literal with D800 is split because a hex escape would take the
  // following b as another digit.
  const struct {
    std::wstring value;
    std::optional<std::string> text;
    std::optional<std::string> not_text;
  } cases[] = {
      {L"J\u00fcrgen \u65e5\u672c", "J\xC3\xBCrgen \xE6\x97\xA5\xE6\x9C\xAC", std::nullopt},
      {L"pair \xD83D\xDE00", "pair \xF0\x9F\x98\x80", std::nullopt},
      {L"a\xD800"
       L"b",
       std::nullopt, R"("a\u{d800}b")"},
      {L"\"\\\xDC00\n\xD83D", std::nullopt, R"("\"\\\u{dc00}\n\u{d83d}")"},
  };
  for (const auto& c : cases) {
    const WideVariable variable(L"GOLDEN_VESK_ENVIRONMENT_TEST", c.value);
    EXPECT_EQ(environment_variable("GOLDEN_VESK_ENVIRONMENT_TEST"), c.text);
    EXPECT_EQ(environment_value_not_text("GOLDEN_VESK_ENVIRONMENT_TEST"), c.not_text);
  }
  // The last WideVariable has gone out of scope, so the variable is unset again.
  EXPECT_EQ(environment_variable("GOLDEN_VESK_ENVIRONMENT_TEST"), std::nullopt);
}

}  // namespace
}  // namespace platform
