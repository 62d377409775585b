/*
 * Reads the command line and environment through the wide Windows calls and converts the UTF-16 to
 * narrow strings. Both variable lookups go through wide_variable. A value that narrow_exact
 * converts is returned as text; one it cannot convert is spelled out as a quoted literal instead.
 */
#include "golden_runner/platform/environment.h"

#include <windows.h>
#include <shellapi.h>

#include "golden_runner/platform/string_literal.h"
#include "wide_text-win32.h"

namespace platform {

std::vector<std::string> process_arguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> arguments;
  arguments.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) arguments.push_back(wide_text::narrow(wide[i]));
  // The pointer array and its strings are one block, so a single LocalFree ends them all; each
  // argument has to be copied before it.
  LocalFree(wide);
  return arguments;
}

namespace {

// The variable's UTF-16 value; nothing when it is unset.
std::optional<std::wstring> wide_variable(const std::string& name) {
  const std::wstring wide_name = wide_text::widen(name);
  std::wstring value(256, L'\0');
  for (;;) {
    // A length of 0 means either unset or empty, and only the last error tells which. Clearing it
    // first keeps an older ERROR_ENVVAR_NOT_FOUND from making an empty variable look unset.
    SetLastError(ERROR_SUCCESS);
    const DWORD length =
        GetEnvironmentVariableW(wide_name.c_str(), value.data(), static_cast<DWORD>(value.size()));
    if (length == 0) {
      if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::wstring();
    }
    // On success the length leaves out the terminator, so it is below the buffer's size: 255 units
    // just fit the first 256. A longer value gives the size needed, and the loop asks again, as
    // often as the value grows in between.
    if (length < value.size()) {
      value.resize(length);
      return value;
    }
    value.resize(length);  // the size it needs, terminator included
  }
}

bool is_surrogate(wchar_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }

}  // namespace

std::optional<std::string> environment_variable(const std::string& name) {
  const std::optional<std::wstring> value = wide_variable(name);
  if (!value) return std::nullopt;
  return wide_text::narrow_exact(*value);
}

std::optional<std::string> environment_value_not_text(const std::string& name) {
  const std::optional<std::wstring> value = wide_variable(name);
  if (!value || wide_text::narrow_exact(*value)) return std::nullopt;
  // The text around each unpaired surrogate is quoted as it is; the
  // surrogate itself is named by its number.
  std::string quoted = "\"";
  std::wstring run;
  const auto flush = [&] {
    const std::string literal = quote_literal(wide_text::narrow(run));
    // The literal's own quotes are cut off, since the runs and escapes share one outer pair.
    quoted += literal.substr(1, literal.size() - 2);
    run.clear();
  };
  for (std::size_t i = 0; i < value->size(); ++i) {
    const wchar_t unit = (*value)[i];
    const bool pair = unit >= 0xD800 && unit <= 0xDBFF && i + 1 < value->size() &&
                      (*value)[i + 1] >= 0xDC00 && (*value)[i + 1] <= 0xDFFF;
    if (pair) {
      run += unit;
      run += (*value)[++i];
    } else if (is_surrogate(unit)) {
      flush();
      quoted += code_point_escape(unit);
    } else {
      run += unit;
    }
  }
  flush();
  return quoted + "\"";
}

}  // namespace platform
