#include "support/test_frame.hpp"

#include <fmt/format.h>

#include <atomic>
#include <chrono>
#include <source_location>
#include <string>

#include "harness/assertions.hpp"
#include "harness/test_stop.hpp"
#include "os/signal_name.hpp"
#include "support/hook/hook_output.hpp"

namespace fixture {

namespace {

using Clock = std::chrono::steady_clock;

// When the test holding ENV_LOCK must have ended; Clock::time_point::max()
// while the holder has no time limit.
std::atomic<Clock::time_point> holder_deadline{Clock::time_point::max()};

void fail_if_interrupted() {
  if (const int signal = harness::interrupting_signal(); signal != 0) {
    throw harness::AssertionFailure(
        fmt::format("test not started: the run was interrupted by {}; no temporary home created",
                    os::signal_name(signal)),
        std::source_location::current());
  }
}

// Called every WAIT_STEP while the test waits its turn: waiting
// behind a test that is within its own limit does not count against this
// test's limit. Once the holder is past its deadline it is stuck beyond its
// own bounds and may never let go, so this test's clock runs again, and the
// harness gives it up at its own deadline: the run still ends.
void while_waiting_for_turn() {
  if (Clock::now() < holder_deadline.load()) harness::restart_test_clock();
  fail_if_interrupted();
}

// The temporary home, once the test holds ENV_LOCK: its clock starts afresh,
// and nothing is created when the run is interrupted.
TempDir start_test_home() {
  harness::restart_test_clock();
  holder_deadline.store(harness::current_test_stop().deadline.value_or(Clock::time_point::max()));
  fail_if_interrupted();
  return QOR_REQUIRE_OK(TempDir());
}

}  // namespace

TestFrame::TestFrame()
    : lock(ENV_LOCK.lock(while_waiting_for_turn)),
      tmp(start_test_home()),
      env(tmp.path(), tmp.path(), OVERRIDE_VERSION) {}

}  // namespace fixture
