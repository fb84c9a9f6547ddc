#pragma once
// A wait status as people read it, for messages and transcripts: the one
// printer of every test program that starts children.

#include <optional>
#include <string>

namespace fixture::process {

// `wait_status` as waitpid() reports it: "exit status: 1", or "signal: 9
// (SIGKILL)", with " (core dumped)" where so.
[[nodiscard]] std::string describe_wait_status(int wait_status);

// The exit code of a child that exited; nothing when a signal ended it.
[[nodiscard]] std::optional<int> exit_code_of(int wait_status) noexcept;

// The signal that ended a child; nothing when it exited.
[[nodiscard]] std::optional<int> terminating_signal_of(int wait_status) noexcept;

// Whether describe_wait_status() can tell a core dump: the system's
// <sys/wait.h> has WCOREDUMP (not part of POSIX 2008, so a strict POSIX
// build does without).
[[nodiscard]] bool wait_status_tells_core_dumps() noexcept;

}  // namespace fixture::process
