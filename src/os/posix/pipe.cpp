#include "os/pipe.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <mutex>
#include <string>

#include "os/spawn_lock.hpp"
#include "os/system_call.hpp"

namespace os {

Pipe make_pipe(std::string_view purpose) {
  // Held until both flags are set: no child starts while the ends are
  // inheritable.
  const std::lock_guard no_child_starts(spawn_lock());
  int fds[2] = {-1, -1};
  check_errno(::pipe(fds), "pipe for " + std::string(purpose));
  Pipe pipe{UniqueFd(fds[0]), UniqueFd(fds[1])};
  for (const UniqueFd* end : {&pipe.read_end, &pipe.write_end}) {
    check_errno(::fcntl(end->get(), F_SETFD, FD_CLOEXEC), "fcntl FD_CLOEXEC on a pipe for " + std::string(purpose));
  }
  return pipe;
}

}  // namespace os
