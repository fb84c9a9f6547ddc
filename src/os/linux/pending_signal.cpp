/*
 * A zero timeout makes sigtimedwait() a poll: it takes the signal if one is pending and otherwise
 * fails at once.
 */
#include "os/posix/pending_signal.hpp"

#include <signal.h>

#include <ctime>

#include "os/system_call.hpp"

namespace os {

void discard_pending_signal(int signal) noexcept {
  sigset_t only;
  ::sigemptyset(&only);
  ::sigaddset(&only, signal);
  const timespec no_wait{};
  retry_on_eintr([&] { return ::sigtimedwait(&only, nullptr, &no_wait); });
}

}  // namespace os
