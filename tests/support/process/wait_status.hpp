#pragma once
// A wait status as people read it, for messages and transcripts: the one
// printer of every test program that starts children.

#include <optional>
#include <string>

namespace fixture::process {

// How the system reports a child's end: the status waitpid() fills in on
// POSIX; the exit code GetExitCodeProcess() gives on Windows (a DWORD),
// which is an NTSTATUS such as 0xC0000005 when an exception ended the child.
#if defined(_WIN32)
using WaitStatus = unsigned long;
#else
using WaitStatus = int;
#endif

// `wait_status` as people read it: "exit status: 1"; on POSIX "signal: 9
// (SIGKILL)", with " (core dumped)" where so; on Windows "exception:
// 0xC0000005 (STATUS_ACCESS_VIOLATION)" for a child an exception ended.
[[nodiscard]] std::string describe_wait_status(WaitStatus wait_status);

// The exit code of a child that exited; nothing when a signal (on Windows,
// an exception) ended it.
[[nodiscard]] std::optional<int> exit_code_of(WaitStatus wait_status) noexcept;

// The signal that ended a child; nothing when it exited, and always nothing
// on Windows, which has no signals.
[[nodiscard]] std::optional<int> terminating_signal_of(WaitStatus wait_status) noexcept;

// The NTSTATUS of the exception that ended a child on Windows; nothing when
// it exited, and always nothing on POSIX.
[[nodiscard]] std::optional<unsigned long> ending_exception_of(WaitStatus wait_status) noexcept;

// Whether describe_wait_status() can tell a core dump: the system's
// <sys/wait.h> has WCOREDUMP (not part of POSIX 2008, so a strict POSIX
// build does without).
[[nodiscard]] bool wait_status_tells_core_dumps() noexcept;

}  // namespace fixture::process
