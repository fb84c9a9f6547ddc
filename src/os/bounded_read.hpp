#pragma once
// Reading a descriptor to its end, bounded in size and in time: a record on
// standard input that may never end, come too slowly or be far too long.

#include <chrono>
#include <cstddef>
#include <string>

namespace os {

struct BoundedRead {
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
// too). Every wait is bounded by `timeout` for the whole read, so a
// descriptor that never ends, or a non-blocking one with nothing yet, is
// waited for and no longer. Resumes after interruptions. On Windows, where
// no pipe can be waited on, a pipe is asked what it holds (PeekNamedPipe)
// after short, growing pauses (1 ms up to 10 ms); a console, another
// character device or a pipe that cannot be asked is read on a thread of
// its own that the deadline cancels (CancelSynchronousIo).
[[nodiscard]] BoundedRead read_bounded(int fd, std::size_t cap, std::chrono::milliseconds timeout);

}  // namespace os
