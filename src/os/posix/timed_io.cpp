/*
 * Waits on descriptors with poll and writes to them, both bounded by a point on the steady clock.
 * The time left is worked out again before each poll, so interruptions and partial writes do not
 * extend the total wait.
 */
#include "os/posix/timed_io.hpp"

#include <limits.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <optional>
#include <span>

namespace os {

int poll_timeout(Deadline deadline, Deadline now) noexcept {
  // With 0.2 ms left this gives 1, not 0, which wait_ready takes as expired. A deadline 5 ms past
  // gives -5, raised to 0 because poll takes a negative timeout as endless.
  const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
  return static_cast<int>(std::clamp<long long>(milliseconds, 0, INT_MAX));
}

int wait_ready(std::span<pollfd> fds, std::optional<Deadline> deadline) noexcept {
  for (;;) {
    // Without a deadline, poll waits for ever (-1).
    const int timeout = deadline ? poll_timeout(*deadline, std::chrono::steady_clock::now()) : -1;
    if (timeout == 0) {
      errno = ETIMEDOUT;
      return 0;
    }
    const int ready = ::poll(fds.data(), fds.size(), timeout);
    if (ready > 0 || (ready < 0 && errno != EINTR)) return ready;
  }
}

bool wait_ready(int fd, short events, Deadline deadline) noexcept {
  pollfd entry{fd, events, 0};
  return wait_ready(std::span(&entry, 1), deadline) > 0;
}

bool write_all_by(int fd, std::string_view bytes, Deadline deadline) noexcept {
  while (!bytes.empty()) {
    if (!wait_ready(fd, POLLOUT, deadline)) return false;
    // Ready for output does not mean room for everything: a larger write to a blocking pipe could
    // wait for its reader past the deadline.
    const std::size_t chunk = std::min<std::size_t>(bytes.size(), PIPE_BUF);
    const ssize_t written = ::write(fd, bytes.data(), chunk);
    if (written < 0) {
      // Interrupted, or another writer filled the pipe after poll: wait again.
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace os
