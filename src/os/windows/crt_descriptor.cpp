#include "os/windows/crt_descriptor.hpp"

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdint>

namespace os {

HANDLE handle_of(int fd) noexcept {
  const intptr_t handle = _get_osfhandle(fd);
  // -2: a standard stream the process has no handle for.
  if (handle == -1 || handle == -2) {
    errno = EBADF;
    return INVALID_HANDLE_VALUE;
  }
  return reinterpret_cast<HANDLE>(handle);
}

UniqueFd descriptor_owning(UniqueHandle handle, int flags) noexcept {
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle.get()), flags | _O_BINARY);
  if (fd < 0) return UniqueFd();  // errno set; the handle closes with its owner
  (void)handle.release();
  return UniqueFd(fd);
}

}  // namespace os
