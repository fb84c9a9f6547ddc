#include "os/standard_streams.hpp"

#include <windows.h>

#include "os/windows/crt_descriptor.hpp"

namespace os {

// A console is the terminal of Windows: only a console handle has a mode.
// (The C runtime's _isatty says yes to every character device, NUL too.)
bool is_terminal(int fd) noexcept {
  const HANDLE handle = handle_of(fd);
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

}  // namespace os
