#pragma once
// Starting a child process in a session (and so a process group) of its own
// without a controlling terminal, and owning it (and its group) until it is
// reaped. How it is started depends on the system (start_child.hpp on POSIX;
// on Windows a job object stands for the group: windows/).

#include <sys/types.h>

#include <chrono>
#include <string_view>
#include <utility>

#include "os/unique_fd.hpp"
#include "os/wait_handle.hpp"
#include "support/process/command.hpp"
#include "support/process/stream_choice.hpp"
#include "support/process/wait_status.hpp"

namespace fixture::process {

// The child's id, and what the parent holds it by: on POSIX its pid and its
// pidfd (or none); on Windows its process id (a DWORD), its process handle and
// the job that holds it and all it starts, both closed by SpawnedChild.
#if defined(_WIN32)
using ProcessId = unsigned long;
struct ChildHold {
  os::WaitHandle process = os::NO_WAIT_HANDLE;
  os::WaitHandle job = os::NO_WAIT_HANDLE;
};
#else
using ProcessId = pid_t;
using ChildHold = os::UniqueFd;
#endif

// Without a pidfd, the longest a waiter goes without asking whether the
// child has exited: the most a child's end is noticed late.
inline constexpr std::chrono::milliseconds EXIT_CHECK_INTERVAL{20};

// What becomes the child's standard input, output and error. A pipe is given
// here as the descriptor of its child's end.
struct StandardStreams {
  StandardStreams(StreamChoice input_choice, StreamChoice output_choice, StreamChoice error_choice) noexcept
      : input(input_choice), output(output_choice), error(error_choice) {}

  StreamChoice input;
  StreamChoice output;
  StreamChoice error;
};

// A started child that has not been reaped yet. It leads a session and a
// process group of its own, which holds everything it starts unless that
// moves itself out (setsid, setpgid); kill_group() reaches them all at once.
// On Windows its job holds everything it starts, with no way out.
class [[nodiscard]] SpawnedChild final {
 public:
  SpawnedChild(ProcessId pid, ChildHold hold) noexcept : pid_(pid), hold_(std::move(hold)) {}
  // A child not reaped when its owner goes (an exception left the caller) is
  // killed with its whole group and reaped, so it neither lingers as a zombie
  // nor keeps open pipes that someone may still be waiting on.
  ~SpawnedChild();
  SpawnedChild(SpawnedChild&& other) noexcept;
  SpawnedChild& operator=(SpawnedChild&&) = delete;
  SpawnedChild(const SpawnedChild&) = delete;
  SpawnedChild& operator=(const SpawnedChild&) = delete;

  [[nodiscard]] ProcessId pid() const noexcept { return pid_; }
  // Readable once the child has exited (a pidfd); the child stays a zombie,
  // holding its pid and so its group's id, until wait(). -1 where there is
  // no pidfd: on every system but Linux, in a build without Linux's fast
  // paths, and where the kernel refuses one (pidfd_open is from Linux 5.3,
  // and container seccomp profiles older than it refuse it with EPERM or
  // ENOSYS). Ask exited() then. On Windows the process handle, signalled
  // once the child has exited.
  [[nodiscard]] os::WaitHandle exit_handle() const noexcept;

  // True once the child has exited, without waiting and without reaping it
  // (it stays a zombie until wait()). Throws std::system_error naming waitid
  // when the child cannot be asked about (ECHILD: someone else reaped it, as
  // the kernel does when SIGCHLD is ignored).
  [[nodiscard]] bool exited() const;

  // Sends SIGKILL to every process of the child's group. Safe until wait():
  // the unreaped child keeps the group's id from being reused. On Windows,
  // ends every process of the child's job (TerminateJobObject).
  void kill_group() const noexcept;

  // Waits until the child ends and returns the status as waitpid() reports
  // it (on Windows, its exit code). Once only. Unbounded by itself: call it
  // once exit_handle() is readable or after kill_group(), when it returns at
  // once (a process stuck in the kernel, as on a hung network file system,
  // dies only when the kernel lets it). Throws std::system_error naming
  // waitpid (on Windows WaitForSingleObject or GetExitCodeProcess) when the
  // wait fails; the child is given up on then.
  [[nodiscard]] WaitStatus wait();

 private:
  ProcessId pid_;
  ChildHold hold_;
};

// Starts `command` with `streams` as its descriptors 0, 1 and 2 (a closed
// one left closed) and no other descriptor open, with default dispositions
// for every signal and an empty signal mask, as the leader of a new session
// and process group, in the caller's working directory. The child's pidfd is
// opened at once where there are pidfds; without one the child is followed
// through waitid (see exit_handle()). Throws std::system_error naming
// spawn_call() and the program when the child cannot be started, a missing
// program or a lack of execute permission included (or naming the step of
// the start that failed), and std::invalid_argument for a
// StreamChoice::pipe(), which only the runner can resolve.
[[nodiscard]] SpawnedChild spawn(const Command& command, StandardStreams streams);

// The call that a start which could not run the program is named after, as
// this build starts children: "posix_spawn", or "posix_spawnp" when
// `search_path`; "execve" and "execvp" where a child is started by fork and
// exec (a <spawn.h> without POSIX_SPAWN_SETSID); "CreateProcessW" on Windows,
// also for a program looked up in PATH and not found there.
[[nodiscard]] std::string_view spawn_call(bool search_path) noexcept;

}  // namespace fixture::process
