#include "support/process/poll_until.hpp"

#include <cerrno>

#include "posix/system_call.hpp"
#include "posix/timed_io.hpp"

namespace fixture::process {

int poll_until(std::span<pollfd> fds, std::optional<posix::Deadline> deadline) {
  for (;;) {
    // Without a deadline, poll waits for ever (-1).
    const int timeout = deadline ? posix::poll_timeout(*deadline, std::chrono::steady_clock::now()) : -1;
    const int ready = ::poll(fds.data(), fds.size(), timeout);
    if (ready > 0) return ready;
    if (ready < 0 && errno != EINTR) throw posix::os_error(errno, "poll");
    // A timeout clamped to INT_MAX ms, or an interruption: look again.
    if (ready == 0 && timeout == 0) return 0;
    if (ready == 0 && deadline && std::chrono::steady_clock::now() >= *deadline) return 0;
  }
}

}  // namespace fixture::process
