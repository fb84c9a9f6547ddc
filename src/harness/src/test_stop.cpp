/*
 * Gathers what can stop the current test: the interrupt handle in every case, the deadline and
 * limit only under a test clock. Without a clock, restart_test_clock() does nothing.
 */
#include "harness/test_stop.hpp"

#include "internal/signal_watcher.hpp"
#include "internal/test_clock.hpp"

namespace harness {

TestStop current_test_stop() noexcept {
  TestStop stop;
  stop.interrupt = internal::interrupt_handle();
  if (const internal::TestClock* clock = internal::current_test_clock()) {
    stop.deadline = clock->deadline();
    stop.time_limit = clock->limit();
  }
  return stop;
}

int interrupting_signal() noexcept { return internal::received_signal(); }

void restart_test_clock() noexcept {
  if (internal::TestClock* clock = internal::current_test_clock()) clock->restart();
}

}  // namespace harness
