/*
 * Waits with one poll call and drops its result, so callers cannot tell readiness from timeout.
 */
#include <poll.h>

#include "interrupt_wait.hpp"

namespace harness_test {

void wait_until_ready(os::WaitHandle interrupt, std::chrono::milliseconds longest) {
  pollfd ready{interrupt, POLLIN, 0};
  (void)::poll(&ready, 1, static_cast<int>(longest.count()));
}

void take_user_interrupts() {}

}  // namespace harness_test
