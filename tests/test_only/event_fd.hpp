#pragma once
// A one-way wake-up between threads that poll() can watch: an eventfd whose
// counter the signalling side adds to and the waiting side takes.

#include <cstdint>

#include "os/unique_fd.hpp"

namespace unit_test {

class [[nodiscard]] EventFd final {
 public:
  // Close-on-exec and non-blocking. Throws std::system_error naming eventfd.
  EventFd();

  // Adds `count` to the counter, which makes the descriptor readable. Never
  // fails in practice: the counter only overflows after 2^64 - 2 additions.
  void signal(std::uint64_t count = 1) noexcept;
  // The counter's value, reset to 0; 0 when nothing was signalled.
  [[nodiscard]] std::uint64_t take() noexcept;

  // For poll(); readable while the counter is above 0.
  [[nodiscard]] int fd() const noexcept { return fd_.get(); }

 private:
  os::UniqueFd fd_;
};

}  // namespace unit_test
