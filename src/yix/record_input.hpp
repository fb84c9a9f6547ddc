#pragma once
// Reading the hook record from standard input, bounded in size and in time.

#include <chrono>
#include <cstddef>
#include <string>

#include "yix/limits.hpp"

namespace yix {

struct RecordInput {
  enum class End {
    complete,     // end of input reached: `bytes` is everything
    too_large,    // more than the cap arrived; reading stopped there
    timed_out,    // the input did not end in time
    read_failed,  // a read or wait failed with `read_errno`
  };
  std::string bytes;  // what was read, at most the cap
  End end = End::complete;
  int read_errno = 0;
};

// Reads `fd` to its end, keeping at most `cap` bytes: one byte more and the
// read stops with `too_large` (an endless input such as /dev/zero ends there
// too). Every wait is a poll() bounded by `timeout` for the whole read, so a
// descriptor that never ends, or a non-blocking one with nothing yet
// (EAGAIN), is waited for and no longer. Resumes after EINTR.
[[nodiscard]] RecordInput read_record_input(int fd, std::size_t cap = MAX_RECORD_BYTES,
                                            std::chrono::milliseconds timeout = RECORD_READ_TIMEOUT);

}  // namespace yix
