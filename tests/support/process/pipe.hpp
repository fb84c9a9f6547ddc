#pragma once
// A pipe whose two ends are owned, close-on-exec from birth. POSIX only:
// the Windows runner's pipes are overlapped named pipes
// (windows/overlapped_pipe.hpp).

#include "os/pipe.hpp"
#include "os/unique_fd.hpp"

namespace fixture::process {

using Pipe = os::Pipe;

// Both ends are close-on-exec before any child can be started, so a child
// that another thread starts meanwhile cannot inherit them (where the system
// cannot create them so at once, every start waits for the marking:
// os/spawn_lock.hpp); both are numbered 3 or above, so they never collide with the standard streams a child is given.
// Throws std::system_error naming the failed call.
[[nodiscard]] Pipe make_pipe();

// Makes `fd` non-blocking. For the parent's ends only: a pipe's two ends are
// separate open files, so the child's end stays blocking, as programs expect
// of their standard streams. Throws std::system_error naming fcntl.
void set_non_blocking(const os::UniqueFd& fd);

}  // namespace fixture::process
