#pragma once
// Waiting on a descriptor with a deadline, for a program that must never hang
// its caller: the descriptor may be a pipe nobody reads or writes, a
// terminal, a FIFO, non-blocking or not.

#include <poll.h>

#include <chrono>
#include <optional>
#include <span>
#include <string_view>

namespace os {

using Deadline = std::chrono::steady_clock::time_point;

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

// Writes every byte of `bytes` to `fd` by `deadline`, waiting with poll()
// before each write, so that neither a full blocking pipe nor a
// non-blocking descriptor (EAGAIN) holds it past the deadline. Each write is
// at most PIPE_BUF bytes: poll reports a pipe writable when that much fits,
// so the write itself does not block. Returns false with errno set when a
// write fails (EPIPE for a reader that is gone, SIGPIPE being ignored) or
// to ETIMEDOUT when the deadline passes first.
[[nodiscard]] bool write_all_by(int fd, std::string_view bytes, Deadline deadline) noexcept;

}  // namespace os
