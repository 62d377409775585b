#include "golden_runner/platform/thread.h"

#include <windows.h>

#include <bit>
#include <system_error>
#include <thread>
#include <utility>

#include "thread_system.h"
#include "wide_text-win32.h"

namespace platform {
namespace {

// The full name given to start_thread, kept by thread_start. A pointer, so
// that no thread_local needs a destructor: with mingw's emulated TLS such
// destructors may run after the thread's storage is gone.
thread_local const std::string* full_name = nullptr;

// Static initialisation runs on the process's first thread.
const DWORD main_thread_id = GetCurrentThreadId();

struct StartData {
  std::string name;
  std::function<void()> body;
};

// Debian's mingw headers do not declare SetThreadDescription (Windows 10
// 1607 and later), so it is looked up at run time; without it the system
// shows no name, and current_thread_name() still gives it.
void set_system_name(const std::string& name) {
  using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  static const auto set_description = [] {
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    return kernel == nullptr ? nullptr
                             : reinterpret_cast<SetDescription>(reinterpret_cast<void*>(
                                   GetProcAddress(kernel, "SetThreadDescription")));
  }();
  if (set_description != nullptr) {
    set_description(GetCurrentThread(), wide_text::widen(name.substr(0, name.find('\0'))).c_str());
  }
}

void thread_start(std::unique_ptr<StartData> data) {
  set_system_name(data->name);
  const std::string name = std::move(data->name);
  full_name = &name;
  std::function<void()> body = std::move(data->body);
  data.reset();
  body();
  full_name = nullptr;
}

}  // namespace

// std::thread, so that the C++ runtime's per-thread state (thread_local
// values with destructors) is set up and torn down by its own threads.
struct Thread::State {
  std::thread thread;
};

// Only the Thread holds it here: the running thread keeps its own start data.
void Thread::Release::operator()(State* state) const { delete state; }

void thread_system::join(Thread::State& state) { state.thread.join(); }

Result<Thread> start_thread(std::string name, std::function<void()> body) {
  auto data = std::make_unique<StartData>(StartData{std::move(name), std::move(body)});
  auto state = std::make_unique<Thread::State>();
  try {
    state->thread = std::thread(&thread_start, std::move(data));
  } catch (const std::system_error& error) {
    // The refusal when no more threads can be made.
    if (error.code() == std::errc::resource_unavailable_try_again) {
      return Error::with_message(ErrorKind::WouldBlock, "Resource temporarily unavailable");
    }
    return Error::with_message(ErrorKind::Other, error.what());
  }
  return Thread(state.release());
}

std::optional<std::string> current_thread_name() {
  if (full_name != nullptr) return *full_name;
  if (GetCurrentThreadId() == main_thread_id) return std::string("main");
  return std::nullopt;
}

std::uint64_t current_thread_id() { return GetCurrentThreadId(); }

std::optional<std::size_t> available_parallelism() {
  DWORD_PTR process_mask = 0;
  DWORD_PTR system_mask = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask)) {
    return std::nullopt;
  }
  const int count = std::popcount(static_cast<std::uint64_t>(process_mask));
  if (count <= 0) return std::nullopt;
  return static_cast<std::size_t>(count);
}

}  // namespace platform
