#pragma once
// A pipe for the tests of the POSIX backend's waits and writes, with the
// file status flags they need (O_NONBLOCK).

#include <fcntl.h>

#include "os/pipe.hpp"
#include "os/system_call.hpp"
#include "os/unique_fd.hpp"

namespace os_test {

using Pipe = os::Pipe;

// Close-on-exec from the start; `flags` may add O_NONBLOCK to both ends.
// Throws std::system_error naming the failed call.
[[nodiscard]] inline Pipe make_pipe(int flags = 0) {
  Pipe pipe = os::make_pipe("a test");
  for (const os::UniqueFd* end : {&pipe.read_end, &pipe.write_end}) {
    const int current = ::fcntl(end->get(), F_GETFL);
    os::check_errno(current, "fcntl F_GETFL");
    os::check_errno(::fcntl(end->get(), F_SETFL, current | flags), "fcntl F_SETFL");
  }
  return pipe;
}

}  // namespace os_test
