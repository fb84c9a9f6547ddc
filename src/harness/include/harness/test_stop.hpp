#pragma once
// What may end a running test before its body returns: the run's time limit
// (--test-timeout, QOR_TEST_TIMEOUT) and an interruption of the whole run by
// a signal sent from outside whose default action ends the process (each
// named by os::interrupting_signals(), os/signal_wait.hpp). The
// harness knows nothing of what a test waits on; a test that waits on
// something outside the process (a child process, a pipe) asks here how long
// it may wait, stops waiting when either fires, and cleans up what it
// started.
//
//   const harness::TestStop stop = harness::current_test_stop();
//   // poll({child_fd, stop.interrupt}) until stop.deadline, if any
//   // then kill the child and fail the test, naming *stop.time_limit
//
// A test past its deadline that does not end by itself is reported failed by
// the harness after a short grace and abandoned; the run still ends.

#include <chrono>
#include <optional>

#include "os/wait_handle.hpp"

namespace harness {

struct TestStop {
  // When the calling test must have ended; none without a time limit.
  std::optional<std::chrono::steady_clock::time_point> deadline;
  // The limit itself, for messages; none without a time limit.
  std::optional<std::chrono::seconds> time_limit;
  // Becomes ready (readable, signalled), and stays so, once the run is
  // interrupted; os::NO_WAIT_HANDLE outside run_tests. Wait on it, never read
  // from it or close it.
  os::WaitHandle interrupt = os::NO_WAIT_HANDLE;
};

// The calling test's stop conditions (no deadline outside a test).
[[nodiscard]] TestStop current_test_stop() noexcept;

// The signal that interrupted the run, or 0 while it has not been.
[[nodiscard]] int interrupting_signal() noexcept;

// Starts the calling test's time limit afresh from now. For a test whose
// first step waits its turn for something all tests share (one lock that
// serialises them), so that waiting behind another test does not count
// against its own limit. No effect outside a test or without a limit.
void restart_test_clock() noexcept;

}  // namespace harness
