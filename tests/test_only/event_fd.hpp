#pragma once
// A one-way wake-up between threads that poll() can watch: a counter that
// the signalling side adds to and the waiting side takes. Linux's eventfd
// (linux/), or a pipe that carries one byte per wake-up (posix/).

#include <cstdint>

#include "os/unique_fd.hpp"

namespace unit_test {

class [[nodiscard]] EventFd final {
 public:
  // Close-on-exec and non-blocking. Throws std::system_error naming eventfd,
  // or the call that failed to make or set up the pipe.
  EventFd();

  // Adds `count` to the counter, which makes the descriptor readable. An
  // eventfd's counter overflows only after 2^64 - 2; a pipe's holds what the
  // pipe holds (64 KiB on Linux, 16 KiB at least), past which it stays
  // readable and stops counting.
  void signal(std::uint64_t count = 1) noexcept;
  // The counter's value, reset to 0; 0 when nothing was signalled.
  [[nodiscard]] std::uint64_t take() noexcept;

  // For poll(); readable while the counter is above 0.
  [[nodiscard]] int fd() const noexcept { return fd_.get(); }

 private:
  // What poll() watches and take() reads: the eventfd, or the pipe's read
  // end.
  os::UniqueFd fd_;
  // What signal() writes to: the pipe's write end; none for an eventfd,
  // which is written where it is read.
  os::UniqueFd signal_end_;
};

}  // namespace unit_test
