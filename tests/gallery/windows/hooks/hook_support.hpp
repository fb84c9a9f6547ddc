#pragma once
// What the Windows gallery's hooks share: starting the real yix in their
// place, starting a copy of themselves, and writing down the processes they
// start where the gallery looks for them afterwards.

#include <windows.h>

#include <optional>
#include <string>

#include "os/windows/unique_handle.hpp"

namespace gallery_hook {

// The variable that names the real yix a wrapping hook runs.
inline constexpr const wchar_t* REAL_YIX_VARIABLE = L"GALLERY_REAL_YIX";
// The variable that names the directory where hooks record their processes.
inline constexpr const wchar_t* MARKERS_VARIABLE = L"GALLERY_HOOK_MARKERS";

// The variable's value; nothing when it is unset.
[[nodiscard]] std::optional<std::wstring> environment(const wchar_t* name);

// Starts `program` with `arguments` (already quoted for its command line)
// and the given standard handles, which it inherits with nothing else.
// Throws std::system_error naming the program when it cannot be started.
[[nodiscard]] PROCESS_INFORMATION start(const std::wstring& program, const std::wstring& arguments, HANDLE input,
                                        HANDLE output, HANDLE error);

// Runs the real yix (GALLERY_REAL_YIX) with this hook's own arguments, its
// standard output and error, and `input` as its standard input; returns its
// exit code.
[[nodiscard]] DWORD run_real_yix(HANDLE input);

// This program's own path.
[[nodiscard]] std::wstring own_path();

// Writes down process `pid` in GALLERY_HOOK_MARKERS, if set, as an empty
// file named by the pid, made whole under a temporary name first so that a
// reader never sees half of it.
void record_process(DWORD pid);

// Ends the hook with a message on its standard error when `done` is false.
void require(bool done, const char* what);

}  // namespace gallery_hook
