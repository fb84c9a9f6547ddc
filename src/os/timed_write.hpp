#pragma once
// Writing with a deadline, for a program that must never hang its caller:
// the descriptor may be a pipe nobody reads, a full one, a terminal, a FIFO,
// non-blocking or not.

#include <chrono>
#include <string_view>

namespace os {

using Deadline = std::chrono::steady_clock::time_point;

// Writes every byte of `bytes` to `fd` by `deadline`, waiting with poll()
// before each write, so that neither a full blocking pipe nor a
// non-blocking descriptor (EAGAIN) holds it past the deadline. Each write is
// at most PIPE_BUF bytes: poll reports a pipe writable when that much fits,
// so the write itself does not block. Returns false with errno set when a
// write fails (EPIPE for a reader that is gone, SIGPIPE being ignored) or
// to ETIMEDOUT when the deadline passes first. On Windows, where a pipe
// cannot be polled for room, a write to a pipe runs on a thread of its own
// that the deadline cancels; where the cancel fails, the thread is left to
// finish, and the bytes may still arrive after the ETIMEDOUT. Files, the
// console and NUL are written directly.
[[nodiscard]] bool write_all_by(int fd, std::string_view bytes, Deadline deadline) noexcept;

}  // namespace os
