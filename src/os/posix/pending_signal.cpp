#include "os/posix/pending_signal.hpp"

#include <signal.h>

namespace os {

void discard_pending_signal(int signal) noexcept {
  sigset_t pending;
  if (::sigpending(&pending) != 0 || ::sigismember(&pending, signal) != 1) return;
  // Pending and blocked: sigwait() takes it without waiting.
  sigset_t only;
  ::sigemptyset(&only);
  ::sigaddset(&only, signal);
  int taken = 0;
  (void)::sigwait(&only, &taken);
}

}  // namespace os
