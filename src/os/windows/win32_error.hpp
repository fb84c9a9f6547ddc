#pragma once
// Errors of Win32 calls, which report them through GetLastError(), as
// exceptions that name the call, its object and the system's own
// description of the cause.

#include <windows.h>

#include <string>
#include <system_error>

namespace os {

// The category of GetLastError() codes: message() is Windows' description
// (FormatMessageW), in UTF-8, without the trailing line end.
[[nodiscard]] const std::error_category& win32_category() noexcept;

// A std::system_error for `code`, whose what() reads "<what>: <description>",
// e.g. "CreateProcessW C:\bin\yix.exe: The system cannot find the file
// specified."
[[nodiscard]] inline std::system_error win32_error(DWORD code, const std::string& what) {
  return std::system_error(static_cast<int>(code), win32_category(), what);
}

// The same for the calling thread's GetLastError().
[[nodiscard]] inline std::system_error last_win32_error(const std::string& what) {
  return win32_error(GetLastError(), what);
}

}  // namespace os
