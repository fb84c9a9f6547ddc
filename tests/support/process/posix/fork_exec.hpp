#pragma once
// Starting a child by fork and exec, for systems whose posix_spawn cannot
// give it a session of its own (no POSIX_SPAWN_SETSID): the child does what
// posix_spawn's attributes and file actions would, with async-signal-safe
// calls only, and reports a failure to the parent through a close-on-exec
// pipe, which exec closes on success.

#include <sys/types.h>

#include <string_view>

#include "support/process/child_start.hpp"

namespace fixture::process {

// Starts `start` in a session of its own, with default dispositions for
// every signal, an empty signal mask, its streams set up and every other
// descriptor closed. Returns once the child has exec'd. Throws
// std::system_error naming the step that failed (fork, or in the child
// setsid, dup2, open /dev/null, and execve, or execvp for a search of PATH)
// and the program; a child that failed is reaped first.
[[nodiscard]] pid_t start_with_fork(const ChildStart& start);

// The call a failed exec is named after: "execvp" when `search_path`, else
// "execve".
[[nodiscard]] std::string_view exec_call(bool search_path) noexcept;

}  // namespace fixture::process
