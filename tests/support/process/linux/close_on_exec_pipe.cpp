/*
 * Creates the pipe and marks both ends in one system call, so no lock is needed.
 */
#include "support/process/close_on_exec_pipe.hpp"

#include <fcntl.h>
#include <unistd.h>

#include "os/system_call.hpp"

namespace fixture::process {

Pipe open_close_on_exec_pipe() {
  int fds[2];
  os::check_errno(::pipe2(fds, O_CLOEXEC), "pipe2");
  return Pipe{os::UniqueFd(fds[0]), os::UniqueFd(fds[1])};
}

}  // namespace fixture::process
