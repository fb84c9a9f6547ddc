/*
 * Turns the three stream choices into handles a child can inherit, in the order input, output,
 * error by which spawn() fills the startup information. A descriptor is duplicated and the null
 * device opened afresh, so the caller's own handles stay as they are. Should one stream fail, the
 * handles made before it are closed as the array unwinds.
 */
#include "support/process/windows/inherited_streams.hpp"

#include <io.h>

#include <cerrno>
#include <stdexcept>
#include <string>

#include "os/system_call.hpp"
#include "os/windows/win32_error.hpp"

namespace fixture::process::windows {

namespace {

constexpr const char* STREAM_NAMES[] = {"standard input", "standard output", "standard error"};

os::UniqueHandle inheritable_copy(int fd, const char* stream) {
  const auto source = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (source == INVALID_HANDLE_VALUE) {
    throw os::os_error(EBADF, "_get_osfhandle " + std::to_string(fd) + " for the child's " + stream);
  }
  HANDLE copy = nullptr;
  // TRUE makes the copy inheritable, so the source need not be; with DUPLICATE_SAME_ACCESS the
  // access argument of 0 is ignored.
  if (!DuplicateHandle(GetCurrentProcess(), source, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS)) {
    throw os::last_win32_error("DuplicateHandle of descriptor " + std::to_string(fd) + " for the child's " + stream);
  }
  return os::UniqueHandle(copy);
}

os::UniqueHandle null_device(bool for_reading, const char* stream) {
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  os::UniqueHandle device(CreateFileW(L"NUL", for_reading ? GENERIC_READ : GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, OPEN_EXISTING, 0, nullptr));
  if (!device.valid()) throw os::last_win32_error(std::string("CreateFileW NUL for the child's ") + stream);
  return device;
}

}  // namespace

std::array<os::UniqueHandle, 3> inherited_streams(const StandardStreams& streams) {
  const StreamChoice choices[] = {streams.input, streams.output, streams.error};
  std::array<os::UniqueHandle, 3> handles;
  for (std::size_t target = 0; target < handles.size(); ++target) {
    const char* stream = STREAM_NAMES[target];
    switch (choices[target].kind()) {
      // run_process() swaps each pipe choice for its child end's descriptor before it calls
      // spawn().
      case StreamChoice::Kind::pipe:
        throw std::invalid_argument("spawn: a pipe must be given as the descriptor of its child's end");
      case StreamChoice::Kind::descriptor: handles[target] = inheritable_copy(choices[target].fd(), stream); break;
      case StreamChoice::Kind::null_device: handles[target] = null_device(target == 0, stream); break;
      // The handle stays empty, and spawn() leaves it out of the child's handle list.
      case StreamChoice::Kind::closed: break;
    }
  }
  return handles;
}

}  // namespace fixture::process::windows
