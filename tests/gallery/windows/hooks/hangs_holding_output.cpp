// Hangs, after starting a copy of itself that holds its standard output (and
// error) open and hangs too, as a daemon that keeps the hook's output would.
// Both are written down in GALLERY_HOOK_MARKERS, so that the gallery can
// check that neither outlives the run.

#include <windows.h>

#include <string_view>

#include "hook_support.hpp"
#include "os/windows/unique_handle.hpp"

namespace {
constexpr std::wstring_view HOLD_ARGUMENT = L"--hold-output";
}

// The wide entry point (-municode), for arguments beyond the ANSI code page.
int wmain(int argc, wchar_t** argv);
int wmain(int argc, wchar_t** argv) {
  if (argc > 1 && argv[1] == HOLD_ARGUMENT) {
    Sleep(INFINITE);
    return 0;
  }
  gallery_hook::record_process(GetCurrentProcessId());
  const PROCESS_INFORMATION started =
      gallery_hook::start(gallery_hook::own_path(), std::wstring(HOLD_ARGUMENT), GetStdHandle(STD_INPUT_HANDLE),
                          GetStdHandle(STD_OUTPUT_HANDLE), GetStdHandle(STD_ERROR_HANDLE));
  const os::UniqueHandle process(started.hProcess);
  const os::UniqueHandle thread(started.hThread);
  gallery_hook::record_process(started.dwProcessId);
  Sleep(INFINITE);
  return 0;
}
