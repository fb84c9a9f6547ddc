#pragma once
// Runs a child process to completion: gives it a standard input, collects its
// standard output and standard error, and waits for its exit.
//
// Three pipes connect the child, each created close-on-exec; the child gets
// its ends as descriptors 0, 1 and 2 and nothing else. Three helper threads
// move the bytes: a writer feeds the input and then closes it, two readers
// drain the outputs. Why it cannot deadlock:
//  - The outputs are drained while the input is still being written, so a
//    child that writes any amount before reading never blocks for good, and
//    the writer never waits on a child that waits on us.
//  - A reader ends when every write end of its pipe is closed. The parent's
//    copies of the child's ends are closed right after the spawn, and the
//    pipes are close-on-exec so that a child started meanwhile by another
//    thread holds none of them; what is left are the child's own copies.
//  - A child that exits without reading its input makes the write fail with
//    EPIPE; the writer stops quietly, and SIGPIPE is blocked on its thread.
//  - The writer is joined first, then the child is reaped, then the readers
//    are joined. On an exception the child is killed and reaped before any
//    thread is joined, so no join waits on a live child.
// What remains: a child that neither reads its input nor exits, or one that
// hands its output descriptors to a process that outlives it, holds the call
// up for as long as that goes on; there is no time limit.

#include <string>
#include <string_view>

#include "support/process/command.hpp"

namespace fixture::process {

struct CompletedProcess {
  // As waitpid() reports it.
  int wait_status;
  std::string stdout_bytes;
  std::string stderr_bytes;
};

// Starts `command`, writes `input` to its standard input and closes it,
// collects both output streams and returns once the child has exited. A
// stream whose reading failed comes back empty; a failed write of the input
// is ignored. Throws std::system_error when the child cannot be started or
// waited for, or a helper thread cannot be started.
[[nodiscard]] CompletedProcess run_process(const Command& command, std::string_view input);

}  // namespace fixture::process
