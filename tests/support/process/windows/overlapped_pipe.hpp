#pragma once
// A pipe between the runner and one standard stream of a child: the
// runner's end overlapped, so that one wait covers it with the child's exit
// and the run's stop conditions; the child's end an ordinary (synchronous)
// handle, as programs expect of their standard streams, held as a C runtime
// descriptor so that it is handed to spawn() as StreamChoice::descriptor().
// Anonymous pipes cannot be overlapped: this is a named pipe of a unique
// name, of one instance, refused to remote clients, connected at once.
// Neither end is inheritable; spawn() gives the child a copy of its end.

#include "os/unique_fd.hpp"
#include "os/windows/unique_handle.hpp"

namespace fixture::process::windows {

struct OverlappedPipe {
  os::UniqueHandle parent_end;
  os::UniqueFd child_end;
};

// `child_reads`: the child reads its end (its standard input) and the runner
// writes; otherwise the child writes and the runner reads. Throws
// std::system_error naming the call that failed and the pipe.
[[nodiscard]] OverlappedPipe make_overlapped_pipe(bool child_reads);

}  // namespace fixture::process::windows
