#pragma once
// The lock that keeps a child process from inheriting a descriptor it was
// never meant to have. Where a descriptor cannot be made close-on-exec in the
// call that makes it (pipe() where pipe2() is missing, as on macOS), a child
// started by another thread between that call and the fcntl() that sets the
// flag would keep it open: a pipe's write end held by a child keeps its
// reader from ever seeing end-of-file.

#include <shared_mutex>

namespace os {

// Whoever starts a child holds it shared (children may start at once, and
// never wait for each other); whoever makes a descriptor in two steps holds
// it exclusively from the first step to the flag being set, which then waits
// only for the starts under way.
[[nodiscard]] std::shared_mutex& spawn_lock() noexcept;

}  // namespace os
