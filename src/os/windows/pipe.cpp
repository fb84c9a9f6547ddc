#include "os/pipe.hpp"

#include <fcntl.h>
#include <windows.h>

#include <cerrno>
#include <string>

#include "os/system_call.hpp"
#include "os/windows/crt_descriptor.hpp"
#include "os/windows/unique_handle.hpp"
#include "os/windows/win32_error.hpp"

namespace os {

Pipe make_pipe(std::string_view purpose) {
  // No security attributes: neither end is inheritable from its birth, so
  // no child started meanwhile can keep one, and spawn_lock() is not needed.
  HANDLE read_handle = nullptr;
  HANDLE write_handle = nullptr;
  if (CreatePipe(&read_handle, &write_handle, nullptr, 0) == 0) {
    throw last_win32_error("CreatePipe for " + std::string(purpose));
  }
  Pipe pipe{descriptor_owning(UniqueHandle(read_handle), _O_RDONLY), UniqueFd()};
  if (!pipe.read_end.valid()) {
    CloseHandle(write_handle);
    throw os_error(errno, "_open_osfhandle for the read end of a pipe for " + std::string(purpose));
  }
  pipe.write_end = descriptor_owning(UniqueHandle(write_handle), 0);
  if (!pipe.write_end.valid()) {
    throw os_error(errno, "_open_osfhandle for the write end of a pipe for " + std::string(purpose));
  }
  return pipe;
}

}  // namespace os
