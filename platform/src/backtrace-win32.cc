#include "golden_runner/platform/backtrace.h"

#include <windows.h>

#include "wide_text-win32.h"

namespace platform {
namespace {

constexpr ULONG kMaxFrames = 62;  // what CaptureStackBackTrace accepts at once

// The module (executable or DLL) that holds `address`, and where it is
// loaded. mingw keeps its debug names in DWARF, which the system's symbol
// handler cannot read, so frames carry addresses and modules only.
void describe_module(StackFrame& frame, void* address) {
  HMODULE module = nullptr;
  const DWORD flags =
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
  if (!GetModuleHandleExW(flags, static_cast<LPCWSTR>(address), &module)) return;
  frame.module_base = reinterpret_cast<std::uintptr_t>(module);
  wchar_t name[MAX_PATH];
  const DWORD length = GetModuleFileNameW(module, name, MAX_PATH);
  if (length > 0) frame.module = wide_text::narrow(std::wstring_view(name, length));
}

}  // namespace

std::vector<StackFrame> current_backtrace(std::size_t skip) {
  void* addresses[kMaxFrames];
  // Frame 0 is this function.
  const USHORT count =
      CaptureStackBackTrace(static_cast<ULONG>(skip + 1), kMaxFrames, addresses, nullptr);
  std::vector<StackFrame> frames;
  for (USHORT i = 0; i < count; ++i) {
    StackFrame frame;
    frame.address = reinterpret_cast<std::uintptr_t>(addresses[i]);
    describe_module(frame, addresses[i]);
    frames.push_back(std::move(frame));
  }
  return frames;
}

}  // namespace platform
