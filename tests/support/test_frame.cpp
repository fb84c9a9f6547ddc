#include "support/test_frame.hpp"

#include <fmt/format.h>

#include <source_location>
#include <string>

#include "harness/assertions.hpp"
#include "harness/test_stop.hpp"
#include "support/hook/hook_output.hpp"

namespace fixture {

namespace {

// Restarts the test's clock, and ends the test before it creates anything
// when the run is interrupted.
void hold_clock_unless_interrupted() {
  harness::restart_test_clock();
  if (const int signal = harness::interrupting_signal(); signal != 0) {
    throw harness::AssertionFailure(
        fmt::format("test not started: the run was interrupted by {}; no temporary home created", signal_name(signal)),
        std::source_location::current());
  }
}

// The temporary home, once the test holds ENV_LOCK.
TempDir start_test_home() {
  hold_clock_unless_interrupted();
  return QOR_REQUIRE_OK(TempDir());
}

}  // namespace

TestFrame::TestFrame() : lock(ENV_LOCK.lock()), tmp(start_test_home()), env(tmp.path(), tmp.path(), OVERRIDE_VERSION) {}

}  // namespace fixture
