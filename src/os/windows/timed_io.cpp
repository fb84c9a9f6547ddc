#include <windows.h>

#include <cerrno>

#include "os/system_call.hpp"
#include "os/timed_write.hpp"
#include "os/windows/crt_descriptor.hpp"
#include "os/windows/transfer_by.hpp"
#include "os/windows/win32_errno.hpp"

// An anonymous pipe cannot be polled for room: a write to a full one blocks
// until its reader reads. Such writes run on a thread of their own, waited
// for until the deadline (transfer_by.hpp). Files, the console and NUL take
// what is written without waiting on another process: they are written
// directly.
namespace os {

bool write_all_by(int fd, std::string_view bytes, Deadline deadline) noexcept {
  const HANDLE handle = handle_of(fd);
  if (handle == INVALID_HANDLE_VALUE) return false;
  if (deadline == Deadline::max() || GetFileType(handle) != FILE_TYPE_PIPE) return write_all(fd, bytes);
  try {
    while (!bytes.empty()) {
      if (std::chrono::steady_clock::now() >= deadline) {
        errno = ETIMEDOUT;
        return false;
      }
      const Transfer written = write_by(handle, bytes, deadline);
      if (written.end == Transfer::End::timed_out) {
        errno = ETIMEDOUT;
        return false;
      }
      if (written.end == Transfer::End::failed) {
        errno = errno_from_win32(written.error);
        return false;
      }
      bytes.remove_prefix(written.count);
    }
    return true;
  } catch (...) {
    // No memory for the writing thread's copy of the bytes.
    errno = ENOMEM;
    return false;
  }
}

}  // namespace os
