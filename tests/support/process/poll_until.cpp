#include "support/process/poll_until.hpp"

#include <cerrno>
#include <climits>

#include "posix/system_call.hpp"

namespace fixture::process {

namespace {

// poll()'s timeout for the time left until `deadline`: -1 without one.
int timeout_ms(std::optional<posix::Deadline> deadline) {
  if (!deadline) return -1;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
  if (left.count() <= 0) return 0;
  return left.count() > INT_MAX ? INT_MAX : static_cast<int>(left.count());
}

}  // namespace

int poll_until(std::span<pollfd> fds, std::optional<posix::Deadline> deadline) {
  for (;;) {
    const int timeout = timeout_ms(deadline);
    const int ready = ::poll(fds.data(), fds.size(), timeout);
    if (ready > 0) return ready;
    if (ready < 0 && errno != EINTR) throw posix::os_error(errno, "poll");
    // A timeout clamped to INT_MAX ms, or an interruption: look again.
    if (ready == 0 && timeout == 0) return 0;
    if (ready == 0 && deadline && std::chrono::steady_clock::now() >= *deadline) return 0;
  }
}

}  // namespace fixture::process
