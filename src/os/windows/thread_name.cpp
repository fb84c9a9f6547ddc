#include "os/thread_name.hpp"

#include <windows.h>

#include <memory>

#include "os/windows/local_memory.hpp"
#include "os/windows/wide_text.hpp"

// SetThreadDescription and GetThreadDescription came with Windows 10 1607
// and are looked up where the program runs: on an older system (or a wine
// without them), threads go unnamed and nothing fails.
namespace os {
namespace {

using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
using GetDescription = HRESULT(WINAPI*)(HANDLE, PWSTR*);

struct DescriptionCalls {
  SetDescription set = nullptr;
  GetDescription get = nullptr;
};

// A function pointer of another type, as GetProcAddress hands them out.
template <class Function>
Function lookup(HMODULE module, const char* name) noexcept {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

const DescriptionCalls& description_calls() noexcept {
  static const DescriptionCalls calls = [] {
    DescriptionCalls found;
    if (const HMODULE kernel = GetModuleHandleW(L"kernel32.dll")) {
      found.set = lookup<SetDescription>(kernel, "SetThreadDescription");
      found.get = lookup<GetDescription>(kernel, "GetThreadDescription");
    }
    if (found.set == nullptr || found.get == nullptr) return DescriptionCalls{};
    return found;
  }();
  return calls;
}

}  // namespace

bool can_name_threads() noexcept { return description_calls().set != nullptr; }

// Windows keeps a name of any length whole.
void name_current_thread(std::string_view name) noexcept {
  const DescriptionCalls& calls = description_calls();
  if (calls.set == nullptr) return;
  try {
    (void)calls.set(GetCurrentThread(), to_wide(name).c_str());
  } catch (...) {
    // Out of memory for the name: the thread goes unnamed.
  }
}

std::optional<std::string> current_thread_name() {
  const DescriptionCalls& calls = description_calls();
  if (calls.get == nullptr) return std::nullopt;
  wchar_t* description = nullptr;
  if (FAILED(calls.get(GetCurrentThread(), &description))) return std::nullopt;
  const std::unique_ptr<wchar_t, LocalMemoryFree> owned(description);
  return to_utf8(description);
}

}  // namespace os
