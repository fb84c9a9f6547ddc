#pragma once
// The two transfers the process runner makes on its helper threads: feeding
// a child's standard input and draining one of its output streams. Neither
// throws: a failed transfer matters to no caller beyond its result.

#include <string>
#include <string_view>

#include "posix/unique_fd.hpp"

namespace fixture::process {

// Writes all of `bytes` to `fd`, then closes it so that the reader sees end
// of input. Stops quietly at the first error, EPIPE included (a child that
// exits without reading its input). SIGPIPE is blocked on the calling thread
// for the duration and a SIGPIPE raised by the write is consumed, so the
// process survives whatever its SIGPIPE disposition.
void write_all_then_close(posix::UniqueFd fd, std::string_view bytes) noexcept;

// Reads `fd` to end of input and closes it. Returns every byte read, or
// nothing at all when a read fails (even if part had been read).
[[nodiscard]] std::string read_to_end(posix::UniqueFd fd) noexcept;

}  // namespace fixture::process
