#pragma once
// Reading the hook record from standard input, bounded in size and in time.

#include <chrono>
#include <cstddef>

#include "os/bounded_read.hpp"
#include "yix/limits.hpp"

namespace yix {

using RecordInput = os::BoundedRead;

// Reads the record from `fd` (standard input), at most `cap` bytes, within
// `timeout` for the whole read (os/bounded_read.hpp).
[[nodiscard]] inline RecordInput read_record_input(int fd, std::size_t cap = MAX_RECORD_BYTES,
                                                   std::chrono::milliseconds timeout = RECORD_READ_TIMEOUT) {
  return os::read_bounded(fd, cap, timeout);
}

}  // namespace yix
