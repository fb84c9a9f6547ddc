#pragma once
// The two transfers the process runner makes on its helper threads: feeding
// a child's standard input and draining one of its output streams. Neither
// throws: a failed transfer matters to no caller beyond its result.
//
// Both work on non-blocking descriptors and wait in poll() on their pipe and
// on `cancel_fd`, so the runner can end them at any moment: once `cancel_fd`
// is readable they stop waiting. Neither waits for anything else.

#include <string>
#include <string_view>

#include "posix/unique_fd.hpp"

namespace fixture::process {

// The most a reader still takes from its pipe once cancelled: what the child
// left in the pipe is kept, a writer that keeps on writing is not followed.
inline constexpr std::size_t FINAL_DRAIN_BYTES = 1 << 20;

// Writes all of `bytes` to `fd`, then closes it so that the reader sees end
// of input. Stops quietly at the first error, EPIPE included (a child that
// exits without reading its input), and when `cancel_fd` becomes readable.
// SIGPIPE is blocked on the calling thread for the duration and a SIGPIPE
// raised by the write is consumed, so the process survives whatever its
// SIGPIPE disposition.
void write_all_then_close(posix::UniqueFd fd, std::string_view bytes, int cancel_fd) noexcept;

// Reads `fd` to end of input and closes it. Returns every byte read, or
// nothing at all when a read fails (even if part had been read). Once
// `cancel_fd` is readable it takes what is still waiting in the pipe, up to
// FINAL_DRAIN_BYTES, and returns what it has.
[[nodiscard]] std::string read_to_end(posix::UniqueFd fd, int cancel_fd) noexcept;

}  // namespace fixture::process
