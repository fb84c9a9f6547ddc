#include "os/environment.hpp"

#include <stdlib.h>
#include <windows.h>

#include <memory>

#include "os/system_call.hpp"
#include "os/windows/wide_text.hpp"
#include "os/windows/win32_error.hpp"

// Windows keeps the environment twice: the process's own block, which
// GetEnvironmentVariableW reads and children inherit, and the C runtime's
// copy, which getenv and _wgetenv read. Every change goes to both, so that
// code reading either agrees; lookups and listings read the process's block,
// in UTF-16, whatever the code page.
namespace os {
namespace {

// Win32 takes "=" in a name as the end of the name; POSIX's setenv refuses.
void refuse_equals_sign(const std::wstring& name, const std::string& call) {
  if (name.empty() || name.find(L'=') != std::wstring::npos) throw os_error(EINVAL, call);
}

struct EnvironmentBlockFree {
  void operator()(wchar_t* block) const noexcept { FreeEnvironmentStringsW(block); }
};

}  // namespace

std::optional<std::string> environment_variable(std::string_view name) {
  const std::wstring wide_name = to_wide(name);
  std::wstring value(64, L'\0');
  for (;;) {
    SetLastError(ERROR_SUCCESS);
    const DWORD length = GetEnvironmentVariableW(wide_name.c_str(), value.data(), static_cast<DWORD>(value.size()));
    if (length == 0) {
      // An empty value reads as 0 too, without an error.
      if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::string();
    }
    // Too small: the length the value needs, its terminating null included.
    if (length >= value.size()) {
      value.resize(length);
      continue;
    }
    value.resize(length);
    return to_utf8(value);
  }
}

void set_environment_variable(std::string_view name, std::string_view value) {
  const std::string what = "set environment variable " + std::string(name);
  const std::wstring wide_name = to_wide(name);
  refuse_equals_sign(wide_name, what);
  const std::wstring wide_value = to_wide(value);
  // The C runtime first: it takes an empty value as a removal, from its
  // copy and from the process's block alike, so the block is set after it.
  // Its copy then lacks the variable, which reads as unset there and as
  // empty here.
  if (const errno_t error = _wputenv_s(wide_name.c_str(), wide_value.c_str()); error != 0) {
    throw os_error(error, "_wputenv_s " + std::string(name));
  }
  if (SetEnvironmentVariableW(wide_name.c_str(), wide_value.c_str()) == 0) {
    throw last_win32_error("SetEnvironmentVariableW " + std::string(name));
  }
}

void unset_environment_variable(std::string_view name) {
  const std::string what = "unset environment variable " + std::string(name);
  const std::wstring wide_name = to_wide(name);
  refuse_equals_sign(wide_name, what);
  if (SetEnvironmentVariableW(wide_name.c_str(), nullptr) == 0 && GetLastError() != ERROR_ENVVAR_NOT_FOUND) {
    throw last_win32_error("SetEnvironmentVariableW " + std::string(name));
  }
  if (const errno_t error = _wputenv_s(wide_name.c_str(), L""); error != 0) {
    throw os_error(error, "_wputenv_s " + std::string(name));
  }
}

std::vector<std::string> environment_entries() {
  const std::unique_ptr<wchar_t, EnvironmentBlockFree> block(GetEnvironmentStringsW());
  std::vector<std::string> entries;
  if (!block) return entries;
  // "NAME=value\0NAME=value\0...\0\0". Entries that start with "=" are
  // cmd.exe's per-drive directories ("=C:=C:\..."), not variables.
  for (const wchar_t* entry = block.get(); *entry != L'\0';) {
    const std::wstring_view text(entry);
    if (text.front() != L'=') entries.push_back(to_utf8(text));
    entry += text.size() + 1;
  }
  return entries;
}

}  // namespace os
