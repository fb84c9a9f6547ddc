/*
 * Keeps a test's start and limit, and a per-thread pointer through which code running on a test's
 * thread finds its clock.
 */
#include "internal/test_clock.hpp"

namespace harness::internal {
namespace {

thread_local TestClock* t_test_clock = nullptr;

}  // namespace

TestClock::TestClock(std::optional<std::chrono::seconds> limit) noexcept
    : limit_(limit), started_(Clock::now().time_since_epoch().count()) {}

void TestClock::restart() noexcept { started_.store(Clock::now().time_since_epoch().count()); }

std::optional<TestClock::Clock::time_point> TestClock::deadline() const noexcept {
  if (!limit_) return std::nullopt;
  // The start is read afresh on each call, so a restart moves the deadline.
  return Clock::time_point(Clock::duration(started_.load())) + *limit_;
}

// Remembering the previous clock lets scopes nest on one thread.
TestClockScope::TestClockScope(TestClock& clock) noexcept : previous_(t_test_clock) { t_test_clock = &clock; }

TestClockScope::~TestClockScope() { t_test_clock = previous_; }

TestClock* current_test_clock() noexcept { return t_test_clock; }

}  // namespace harness::internal
