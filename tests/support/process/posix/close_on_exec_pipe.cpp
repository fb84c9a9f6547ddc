/*
 * Creates a pipe and then marks its ends, holding the spawn lock across both steps so that a start
 * taking that lock cannot fall between them.
 */
#include "support/process/close_on_exec_pipe.hpp"

#include <fcntl.h>
#include <unistd.h>

#include "os/system_call.hpp"
#include "support/process/posix/spawn_lock.hpp"

namespace fixture::process {

namespace {

void mark_close_on_exec(const os::UniqueFd& fd) {
  const int flags = ::fcntl(fd.get(), F_GETFD);
  os::check_errno(flags, "fcntl F_GETFD");
  os::check_errno(::fcntl(fd.get(), F_SETFD, flags | FD_CLOEXEC), "fcntl F_SETFD FD_CLOEXEC");
}

}  // namespace

Pipe open_close_on_exec_pipe() {
  // No child starts while the ends exist unmarked.
  const SpawnLock lock;
  int fds[2];
  os::check_errno(::pipe(fds), "pipe");
  // Ownership comes before marking, so a throw from either marking closes both ends.
  Pipe pipe{os::UniqueFd(fds[0]), os::UniqueFd(fds[1])};
  mark_close_on_exec(pipe.read_end);
  mark_close_on_exec(pipe.write_end);
  return pipe;
}

}  // namespace fixture::process
