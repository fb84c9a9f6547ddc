#pragma once
// Runs a child process to completion: connects each of its standard streams
// as the caller chooses (a pipe fed from a string or captured, a descriptor
// of the caller's, the null device, or closed), feeds and drains the pipes,
// and waits for its exit, within the bounds the caller sets. Everything
// happens on the calling thread, in one wait; no helper thread.
//
// On POSIX (posix/run_process.cpp):
//
// The child gets its streams as descriptors 0, 1 and 2 and nothing else, and
// leads a session and a process group of its own, without a controlling
// terminal. The runner's pipes are created close-on-exec and the parent's
// ends made non-blocking. The one wait is a poll() loop over: the child's
// exit (a pidfd; where there is none, on other systems, in a build without
// Linux's fast paths or under a kernel that refuses one, waitid() asked on
// every round and at most EXIT_CHECK_INTERVAL apart), the input pipe
// (writable), the output pipes (readable or ended) and the caller's
// interrupt descriptor, until the caller's deadline.
//
// Why it cannot deadlock:
//  - Input is written only as far as the pipe takes it without blocking,
//    and in the same loop the outputs are drained as they fill, so a child
//    that writes any amount before reading never blocks for good, and the
//    runner never waits on a child that waits on it.
//  - A captured output is read to its end even past its bound (the rest is
//    counted and dropped), so a child that writes without end never blocks on
//    a full pipe either; it costs the runner a fixed amount of memory.
//  - An output ends when every write end of its pipe is closed. The parent's
//    copies of the child's ends are closed right after the spawn, and the
//    pipes are close-on-exec so that a child started meanwhile by another
//    thread holds none of them; what is left are the child's own copies and
//    those of whatever it started, which the loop goes on waiting for: a
//    grandchild that still writes after the child has exited is heard out.
//  - A child that exits without reading its input makes the write fail with
//    EPIPE; the input is closed quietly and SIGPIPE, blocked for the write,
//    is consumed, whatever the process's disposition.
//
// The one wait, and its bound: poll() in the loop, for the child's exit and
// the end of every captured output, bounded by `stop.deadline` and
// `stop.interrupt` when the caller gives them; the deadline is checked on
// every round, so a flood of output cannot hold it off. At the deadline or on
// the interrupt the child's whole process group is killed (SIGKILL), the
// child reaped, what the pipes still hold taken (up to FINAL_DRAIN_BYTES) and
// RunStopped thrown. Without either, the wait has no bound: a child that
// neither exits nor closes its output, or one that hands its output to a
// process that outlives it (a daemon that keeps standard output open), holds
// the call up for as long as that goes on.
// Reaping is immediate, since it follows the child's exit or the kill.
//
// Cleanup: every way out of run_process() (return, stop, exception, a
// failed allocation included) kills the child's process group and reaps the
// child before the pipes close; the pipes are closed by their owners. When
// the call returns, what the child left running in its group is gone too. A
// process that left the group (setsid) is out of reach; if it keeps an
// output open, the bounded wait above ends at the deadline all the same.
//
// On Windows (windows/run_process.cpp) the same contract holds with the
// system's own means: the child is started suspended, put in a job object of
// its own (killed when the job's last handle closes, with no way to break
// away) and only then resumed, so that everything it starts is in the job and
// kill_group() ends the whole tree at once (TerminateJobObject). It inherits
// its three standard handles and nothing else (a handle list), has no console
// window, and leads a process group of its own (it gets no Ctrl+C of the
// test's console). The parent's ends of the pipes are overlapped named pipes,
// and one WaitForMultipleObjects() covers the child's process handle, the
// pipes' events, `stop.interrupt` and the deadline. A child's status is its
// exit code (an NTSTATUS for a child an exception ended: wait_status.hpp).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include "os/timed_write.hpp"
#include "os/wait_handle.hpp"
#include "support/process/command.hpp"
#include "support/process/stream_choice.hpp"
#include "support/process/wait_status.hpp"

namespace fixture::process {

// How much of each captured stream a run keeps unless told otherwise: far
// more than any well-behaved child writes, small enough that a child writing
// without end leaves the test process its memory.
inline constexpr std::size_t CAPTURE_LIMIT_BYTES = std::size_t{16} << 20;

// The most a stopped run still takes from each output pipe after the kill:
// what the child left in the pipe is kept, a process outside the group that
// keeps on writing is not followed.
inline constexpr std::size_t FINAL_DRAIN_BYTES = std::size_t{1} << 20;

struct CompletedProcess {
  // As waitpid() reports it on POSIX; the exit code on Windows.
  WaitStatus wait_status = 0;
  // What was captured of each output chosen as a pipe (empty otherwise), up
  // to the capture limit.
  std::string stdout_bytes;
  std::string stderr_bytes;
  // The bytes of each stream read past the limit and dropped: 0 for a stream
  // kept whole, the amount cut off otherwise.
  std::uint64_t stdout_dropped = 0;
  std::uint64_t stderr_dropped = 0;
  // From just before the start to the reaping.
  std::chrono::nanoseconds duration{};
};

// What ends a run early. Neither is set by default: the run waits as long as
// the child goes on.
struct StopConditions {
  // When the run must have ended.
  std::optional<os::Deadline> deadline;
  // Watched, never read or closed: once readable (on Windows: signalled),
  // the run ends at once. os::NO_WAIT_HANDLE for none.
  os::WaitHandle interrupt = os::NO_WAIT_HANDLE;
};

struct RunOptions {
  // Written to a standard input chosen as a pipe, which is closed after it.
  // Must be empty for any other choice.
  std::string_view input;
  StreamChoice standard_input = StreamChoice::pipe();
  StreamChoice standard_output = StreamChoice::pipe();
  StreamChoice standard_error = StreamChoice::pipe();
  // The most kept of each captured stream.
  std::size_t capture_limit = CAPTURE_LIMIT_BYTES;
  StopConditions stop;
};

enum class StopReason { deadline, interrupted };

// A run ended by its stop conditions. The child's group was killed and the
// child reaped; `partial()` holds what it had written by then and its status
// (killed by SIGKILL, as a rule; on Windows the exit code 1 that ending the
// job gives), or nothing when the run was stopped before the child was
// started.
class RunStopped : public std::runtime_error {
 public:
  RunStopped(StopReason reason, std::optional<CompletedProcess> partial);

  [[nodiscard]] StopReason reason() const noexcept { return reason_; }
  [[nodiscard]] const std::optional<CompletedProcess>& partial() const noexcept { return partial_; }

 private:
  StopReason reason_;
  std::optional<CompletedProcess> partial_;
};

// A child that was started but could not be followed to its end: waiting
// for it, polling or reading its output failed (an inherited SIGCHLD
// disposition of "ignore" lets the kernel reap it before it is waited for:
// "waitpid N: No child processes"). Its process group was killed first.
// what() and code() are those of the failed call.
class RunFailedAfterStart : public std::system_error {
 public:
  explicit RunFailedAfterStart(const std::system_error& cause) : std::system_error(cause) {}
};

// Starts `command` with its streams as `options` chooses, feeds a piped
// input and closes it, captures the piped outputs, and returns once the
// child has exited and every captured output has ended. A failed write of the
// input ends the input and nothing else. Throws RunStopped when
// `options.stop` ends the run (also before the start, when the deadline has
// passed or the interrupt descriptor is readable already);
// std::invalid_argument for input given to a stream that is not a pipe;
// std::system_error when the child cannot be started; RunFailedAfterStart
// when it was started and cannot be waited for, or an output cannot be read;
// std::bad_alloc when a capture cannot grow, never an
// empty or shortened capture in its place.
[[nodiscard]] CompletedProcess run_process(const Command& command, const RunOptions& options);

// The common case: every stream a pipe, `input` fed, the default limit.
[[nodiscard]] inline CompletedProcess run_process(const Command& command, std::string_view input,
                                                  const StopConditions& stop = {}) {
  RunOptions options;
  options.input = input;
  options.stop = stop;
  return run_process(command, options);
}

}  // namespace fixture::process
