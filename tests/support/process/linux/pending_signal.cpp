/*
 * Takes a pending signal without running its handler; the caller must have it blocked, and the
 * zero timeout avoids any wait.
 */
#include "support/process/pending_signal.hpp"

#include <signal.h>

#include <ctime>

#include "os/system_call.hpp"

namespace fixture::process {

void discard_pending_signal(int signal) noexcept {
  sigset_t only;
  ::sigemptyset(&only);
  ::sigaddset(&only, signal);
  const timespec no_wait{};
  os::retry_on_eintr([&] { return ::sigtimedwait(&only, nullptr, &no_wait); });
}

}  // namespace fixture::process
