#pragma once
// Waiting on descriptors with poll() and a deadline, for the POSIX backends
// and the process runner's POSIX part: the descriptor may be a pipe nobody
// reads or writes, a terminal, a FIFO, non-blocking or not. Code above the
// operating-system layer writes with a deadline through timed_write.hpp.

#include <poll.h>

#include <optional>
#include <span>

#include "os/timed_write.hpp"

namespace os {

// poll()'s timeout, in milliseconds, for the wait from `now` to `deadline`:
// rounded up, so that a wait never ends just short of the deadline and spins
// through zero-length polls; 0 once the deadline has passed; at most INT_MAX,
// after which the caller polls again.
[[nodiscard]] int poll_timeout(Deadline deadline, Deadline now) noexcept;

// Waits until one of `fds` is ready for its events or reports a condition
// (hang-up, error, an invalid descriptor), each one's revents set as poll()
// sets them, or until `deadline` has passed; without a deadline, until one
// is ready. A negative descriptor is skipped. Resumes after EINTR, and after
// a wait cut at INT_MAX ms, with the time left. Returns the number of ready
// descriptors; 0 with errno set to ETIMEDOUT once the deadline has passed
// (then without polling); -1 with errno set to poll's error.
[[nodiscard]] int wait_ready(std::span<pollfd> fds, std::optional<Deadline> deadline) noexcept;

// The same for one descriptor: waits until `fd` is ready for `events`
// (POLLIN, POLLOUT) or reports a condition, which the next read or write then
// shows. Returns false with errno set to ETIMEDOUT once `deadline` has
// passed, or to poll's error.
[[nodiscard]] bool wait_ready(int fd, short events, Deadline deadline) noexcept;

}  // namespace os
