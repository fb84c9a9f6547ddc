#pragma once
// Runs a child process to completion: gives it a standard input, collects its
// standard output and standard error, and waits for its exit, within the
// bounds the caller sets.
//
// Three pipes connect the child, each created close-on-exec; the child gets
// its ends as descriptors 0, 1 and 2 and nothing else, and leads a process
// group of its own. Three helper threads move the bytes: a writer feeds the
// input and then closes it, two readers drain the outputs. The calling
// thread waits in one poll() for three things: the child's exit (a pidfd),
// both readers having reached end of input (an eventfd they signal), and the
// caller's interrupt descriptor, until the caller's deadline.
//
// Why it cannot deadlock:
//  - The outputs are drained while the input is still being written, so a
//    child that writes any amount before reading never blocks for good, and
//    the writer never waits on a child that waits on us.
//  - A reader ends when every write end of its pipe is closed. The parent's
//    copies of the child's ends are closed right after the spawn, and the
//    pipes are close-on-exec so that a child started meanwhile by another
//    thread holds none of them; what is left are the child's own copies and
//    those of whatever it started.
//  - A child that exits without reading its input makes the write fail with
//    EPIPE; the writer stops quietly, and SIGPIPE is blocked on its thread.
//  - The helpers wait only in poll() on their pipe and on a cancel eventfd,
//    and every way out of run_process() (return, stop, exception) kills the
//    child's group, reaps the child, signals the cancel eventfd and only
//    then joins them, so no join waits on anyone outside this process.
//
// Waits and their bounds:
//  - The wait for the child's exit and for the end of its output: bounded by
//    `stop.deadline` and `stop.interrupt_fd` when the caller gives them. At
//    the deadline or on the interrupt the child's whole process group is
//    killed (SIGKILL), the child reaped, what the pipes still held taken and
//    RunStopped thrown. Without either, the wait has no bound: a child that
//    neither exits nor closes its output, or one that hands its output to a
//    process that outlives it (a daemon that keeps standard output open),
//    holds the call up for as long as that goes on.
//  - Reaping: immediate, since it follows the child's exit or the kill.
//  - Joining the helpers: immediate once the cancel eventfd is signalled.
// When the call returns, the child's process group is gone too: what the
// child left running in it is killed. A process that left the group
// (setsid) is out of reach; if it keeps an output open, the bounded wait
// above ends at the deadline all the same.

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "support/process/command.hpp"
#include "support/process/poll_until.hpp"

namespace fixture::process {

struct CompletedProcess {
  // As waitpid() reports it.
  int wait_status = 0;
  std::string stdout_bytes;
  std::string stderr_bytes;
  // From just before the start to the reaping.
  std::chrono::nanoseconds duration{};
};

// What ends a run early. Neither is set by default: the run waits as long as
// the child goes on.
struct StopConditions {
  // When the run must have ended.
  Deadline deadline;
  // Polled, never read or closed: once readable, the run ends at once. -1 for
  // none.
  int interrupt_fd = -1;
};

enum class StopReason { deadline, interrupted };

// A run ended by its stop conditions. The child's group was killed and the
// child reaped; `partial()` holds what it had written by then and its status
// (killed by SIGKILL, as a rule), or nothing when the run was stopped before
// the child was started.
class RunStopped : public std::runtime_error {
 public:
  RunStopped(StopReason reason, std::optional<CompletedProcess> partial);

  [[nodiscard]] StopReason reason() const noexcept { return reason_; }
  [[nodiscard]] const std::optional<CompletedProcess>& partial() const noexcept { return partial_; }

 private:
  StopReason reason_;
  std::optional<CompletedProcess> partial_;
};

// Starts `command`, writes `input` to its standard input and closes it,
// collects both output streams and returns once the child has exited and
// both streams have ended. A stream whose reading failed comes back empty; a
// failed write of the input is ignored. Throws RunStopped when `stop` ends
// the run (also before the start, when the deadline has passed or the
// interrupt descriptor is readable already), and std::system_error when the
// child cannot be started or waited for, or a helper thread cannot be
// started.
[[nodiscard]] CompletedProcess run_process(const Command& command, std::string_view input,
                                           const StopConditions& stop = {});

}  // namespace fixture::process
