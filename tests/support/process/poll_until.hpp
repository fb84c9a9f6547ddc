#pragma once
// Waiting on descriptors until a deadline: poll() with the time left
// recomputed after every interruption.

#include <poll.h>

#include <chrono>
#include <optional>
#include <span>

#include "posix/timed_io.hpp"

namespace fixture::process {

// Waits until one of `fds` is ready or `deadline` has passed (without a
// deadline: until one is ready). Returns the number of ready descriptors, 0
// once the deadline has passed. The deadline is never cut short: the time
// left is rounded up to whole milliseconds. Throws std::system_error naming
// poll when poll() fails.
[[nodiscard]] int poll_until(std::span<pollfd> fds, std::optional<posix::Deadline> deadline);

}  // namespace fixture::process
