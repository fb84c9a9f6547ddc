#include "os/program_path.hpp"

#include <windows.h>

#include <string>

#include "os/windows/win32_error.hpp"

namespace os {

std::filesystem::path running_program_path() {
  // GetModuleFileNameW cuts a path longer than the buffer and says so only
  // by filling it: the buffer grows until the path fits.
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) throw last_win32_error("cannot read the running program's path (GetModuleFileNameW)");
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

}  // namespace os
