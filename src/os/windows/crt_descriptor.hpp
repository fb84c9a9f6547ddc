#pragma once
// The C runtime's descriptors, by which the os layer hands files and pipes
// to the code above it (os::UniqueFd), and the Win32 handles beneath them.

#include <windows.h>

#include "os/unique_fd.hpp"
#include "os/windows/unique_handle.hpp"

namespace os {

// The handle beneath descriptor `fd`; INVALID_HANDLE_VALUE when `fd` is not
// open (or is a standard stream the process started without), with errno
// set to EBADF.
[[nodiscard]] HANDLE handle_of(int fd) noexcept;

// A new descriptor, in binary mode, that owns `handle` from now on;
// `flags` may add _O_RDONLY, _O_APPEND. Invalid, with errno set, when the C
// runtime has no descriptor left; `handle` is then closed.
[[nodiscard]] UniqueFd descriptor_owning(UniqueHandle handle, int flags) noexcept;

}  // namespace os
