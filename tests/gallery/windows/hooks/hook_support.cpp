/*
 * Helpers for small Windows hook programs: they read environment variables, start processes with
 * chosen standard handles and leave marker files. run_real_yix() ties them together: it looks up
 * the program to run, passes on this process's raw argument text through start(), waits and
 * returns the exit code. Most failures end the process through require(), while a failed start
 * throws instead.
 */
#include "hook_support.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "os/windows/wide_text.hpp"
#include "os/windows/win32_error.hpp"

namespace gallery_hook {

std::optional<std::wstring> environment(const wchar_t* name) {
  std::vector<wchar_t> value(256);
  for (;;) {
    // A length of 0 means either unset or empty. Clearing the last error first keeps a stale code
    // from an earlier call from deciding which.
    SetLastError(ERROR_SUCCESS);
    const DWORD length = GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
    if (length == 0) {
      if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::wstring();
    }
    if (length < value.size()) return std::wstring(value.data(), length);
    // When the buffer is too small, the returned length counts the terminating null, so a value of
    // 300 characters gives 301 and fits next time. The loop repeats in case the value grew in
    // between.
    value.resize(length);
  }
}

PROCESS_INFORMATION start(const std::wstring& program, const std::wstring& arguments, HANDLE input, HANDLE output,
                          HANDLE error) {
  // CreateProcessW may write to its command line, so this must be a modifiable string. The quotes
  // keep a path with spaces together as the first argument.
  std::wstring line = L"\"" + program + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
  // Standard handles a hook was given are inheritable already; those it
  // made itself are made so here, for this start alone.
  for (HANDLE handle : {input, output, error}) SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  STARTUPINFOW info{};
  info.cb = sizeof info;
  info.dwFlags = STARTF_USESTDHANDLES;
  info.hStdInput = input;
  info.hStdOutput = output;
  info.hStdError = error;
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &info,
                      &started)) {
    throw os::last_win32_error("CreateProcessW " + os::to_utf8(program));
  }
  // The caller owns both handles in the result and must close them.
  return started;
}

DWORD run_real_yix(HANDLE input) {
  const std::optional<std::wstring> yix = environment(REAL_YIX_VARIABLE);
  require(yix.has_value() && !yix->empty(), "GALLERY_REAL_YIX names no yix to run");
  // This hook's arguments, as its own command line holds them after its
  // program name (which may be quoted and contain spaces).
  const std::wstring line = GetCommandLineW();
  // The tail is kept as raw text so that its quoting reaches the real program unchanged. For "C:\h
  // k.exe" --x the closing quote is at 11, so the tail starts at 12 and becomes --x once its
  // leading space is erased.
  std::size_t after_program = 0;
  if (!line.empty() && line.front() == L'"') {
    after_program = line.find(L'"', 1);
    after_program = after_program == std::wstring::npos ? line.size() : after_program + 1;
  } else {
    after_program = line.find(L' ');
    if (after_program == std::wstring::npos) after_program = line.size();
  }
  std::wstring arguments = line.substr(after_program);
  arguments.erase(0, arguments.find_first_not_of(L' ') == std::wstring::npos ? arguments.size()
                                                                             : arguments.find_first_not_of(L' '));
  const PROCESS_INFORMATION started =
      start(*yix, arguments, input, GetStdHandle(STD_OUTPUT_HANDLE), GetStdHandle(STD_ERROR_HANDLE));
  const os::UniqueHandle process(started.hProcess);
  const os::UniqueHandle thread(started.hThread);
  // Before the process ends, GetExitCodeProcess would report STILL_ACTIVE instead of an exit code.
  WaitForSingleObject(process.get(), INFINITE);
  DWORD code = 1;
  require(GetExitCodeProcess(process.get(), &code) != 0, "GetExitCodeProcess of the real yix failed");
  return code;
}

std::wstring own_path() {
  std::vector<wchar_t> path(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    require(length != 0, "GetModuleFileNameW failed");
    // A truncated path returns the full buffer size, so only a smaller length proves that the path
    // is whole.
    if (length < path.size()) return std::wstring(path.data(), length);
    path.resize(path.size() * 2);
  }
}

void record_process(DWORD pid) {
  const std::optional<std::wstring> directory = environment(MARKERS_VARIABLE);
  if (!directory || directory->empty()) return;
  const std::wstring name = *directory + L"\\" + std::to_wstring(pid);
  const std::wstring temporary = *directory + L"\\." + std::to_wstring(pid);
  {
    // The share mode of 0 bars others from the file while it is open, so this scope must close it
    // before the rename. Readers skip names that start with a dot.
    const os::UniqueHandle file(
        CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    require(file.valid(), "cannot create a marker in GALLERY_HOOK_MARKERS");
  }
  require(MoveFileExW(temporary.c_str(), name.c_str(), MOVEFILE_REPLACE_EXISTING) != 0,
          "cannot rename a marker in GALLERY_HOOK_MARKERS");
}

void require(bool done, const char* what) {
  if (done) return;
  std::fprintf(stderr, "gallery hook: %s (error %lu)\n", what, GetLastError());
  // std::exit does not unwind the stack, so handles held by local objects are closed by the system
  // when the process ends.
  std::exit(3);
}

}  // namespace gallery_hook
