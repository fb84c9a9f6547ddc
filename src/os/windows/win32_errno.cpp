/*
 * Folds Win32 error codes into the smaller set of errno values through one switch; the setter
 * feeds it the thread's last error, so it must run before another Win32 call overwrites that code.
 */
#include "os/windows/win32_errno.hpp"

#include <cerrno>

namespace os {

int errno_from_win32(DWORD code) noexcept {
  switch (code) {
    case ERROR_SUCCESS: return 0;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_PATHNAME: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_PRIVILEGE_NOT_HELD: return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_INVALID_HANDLE: return EBADF;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
    case ERROR_PIPE_NOT_CONNECTED: return EPIPE;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_DIRECTORY: return ENOTDIR;
    case ERROR_DIR_NOT_EMPTY: return ENOTEMPTY;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    case ERROR_INVALID_PARAMETER:
    case ERROR_INVALID_NAME: return EINVAL;
    case ERROR_OPERATION_ABORTED:
    case WAIT_TIMEOUT: return ETIMEDOUT;
    // Only ERROR_SUCCESS gives 0: a code without a case becomes EIO, so a failure cannot read as
    // success.
    default: return EIO;
  }
}

// When the last error is ERROR_SUCCESS, errno becomes 0 instead of keeping its old value.
void set_errno_from_last_error() noexcept { errno = errno_from_win32(GetLastError()); }

}  // namespace os
