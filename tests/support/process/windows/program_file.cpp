/*
 * Settles which file is started: a path is only widened, while a bare name is looked up by
 * SearchPathW in PATH alone.
 */
#include "support/process/windows/program_file.hpp"

#include <windows.h>

#include <string_view>

#include "os/windows/wide_text.hpp"
#include "os/windows/win32_error.hpp"

namespace fixture::process::windows {

namespace {

// The colon makes a drive-relative "C:tool" a path too.
bool names_a_path(std::string_view program) { return program.find_first_of("/\\:") != std::string_view::npos; }

// PATH as the test process holds it; empty when unset.
std::wstring search_path_variable() {
  const DWORD needed = GetEnvironmentVariableW(L"PATH", nullptr, 0);
  if (needed == 0) return {};
  std::wstring value(needed, L'\0');
  const DWORD length = GetEnvironmentVariableW(L"PATH", value.data(), needed);
  // The first call counts the NUL, the second does not: "C:\bin" gives needed 7, length 6. A value
  // grown in between reads as empty.
  value.resize(length < needed ? length : 0);
  return value;
}

}  // namespace

std::wstring program_file(const Command& command) {
  if (!command.search_path || names_a_path(command.program)) return os::to_wide(command.program);
  const std::wstring path = search_path_variable();
  const std::wstring name = os::to_wide(command.program);
  std::wstring found(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = path.empty() ? 0
                                      : SearchPathW(path.c_str(), name.c_str(), L".exe",
                                                    static_cast<DWORD>(found.size()), found.data(), nullptr);
    if (length == 0) throw os::win32_error(ERROR_FILE_NOT_FOUND, "CreateProcessW " + command.program);
    if (length < found.size()) {
      found.resize(length);
      return found;
    }
    // When the buffer is too small, length includes the NUL: a 300-character match gives 301 here,
    // then 300 on the next call, which fits.
    found.resize(length);
  }
}

}  // namespace fixture::process::windows
