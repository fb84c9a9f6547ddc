#pragma once
// The two transfers of the process runner's poll loop, each on the parent's
// non-blocking end of a pipe: feeding a child's standard input and draining
// one of its output streams. Each moves what the pipe takes or holds at the
// moment and returns; neither waits. POSIX only: on Windows the transfers
// are overlapped (windows/overlapped_stream.hpp).

#include <cstddef>
#include <string_view>

#include "support/process/bounded_capture.hpp"

namespace fixture::process {

enum class Transfer { more, finished };

// Writes as much of `bytes` to `fd` as the pipe takes now and removes it from
// `bytes`. Returns finished once nothing is left, and when the write fails:
// EPIPE (a child that exits without reading its input) included, which is no
// fault of the run. SIGPIPE is blocked on the calling thread for the write
// and a SIGPIPE raised by it is consumed, so the process survives whatever
// its SIGPIPE disposition.
[[nodiscard]] Transfer feed_some(int fd, std::string_view& bytes) noexcept;

// Reads what `fd` holds now into `capture`, at most `max_bytes` (rounded up
// to a whole read), so that one endless stream cannot starve the others.
// Returns finished at end of input. Throws std::system_error naming the read
// and `stream` when a read fails, and std::bad_alloc when the capture cannot
// grow.
[[nodiscard]] Transfer drain_some(int fd, BoundedCapture& capture, std::size_t max_bytes, const char* stream);

}  // namespace fixture::process
