#pragma once
// The errno of a Win32 failure, for the os layer's calls whose contract
// reports failure through errno (open_for_writing, read_bounded,
// write_all_by, ...): the C runtime's own calls set it; Win32's are mapped
// here.

#include <windows.h>

namespace os {

// The errno closest to Win32's `code`: ENOENT for a missing file or
// directory, EACCES for access denied or a sharing violation, EPIPE for a
// pipe whose other end is gone, ... EIO for the rest.
[[nodiscard]] int errno_from_win32(DWORD code) noexcept;

// Sets errno from the calling thread's GetLastError().
void set_errno_from_last_error() noexcept;

}  // namespace os
