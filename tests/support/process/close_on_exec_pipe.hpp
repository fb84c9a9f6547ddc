#pragma once
// Creating a pipe whose two ends are close-on-exec before any child can be
// started: Linux's pipe2(O_CLOEXEC) (linux/), or pipe() and fcntl() under
// the lock that every start of a child takes (posix/).

#include "support/process/pipe.hpp"

namespace fixture::process {

// Throws std::system_error naming the failed call.
[[nodiscard]] Pipe open_close_on_exec_pipe();

}  // namespace fixture::process
