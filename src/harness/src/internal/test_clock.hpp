#pragma once
// The time limit of one running test. Its thread may restart the clock
// (restart_test_clock) while the runner on the main thread watches the
// deadline, so the start is kept in an atomic; both hold the clock through a
// shared_ptr, since an abandoned test thread outlives the runner's record of
// it.

#include <atomic>
#include <chrono>
#include <optional>

namespace harness::internal {

class TestClock {
 public:
  using Clock = std::chrono::steady_clock;

  // Starts now; without `limit` there is no deadline.
  explicit TestClock(std::optional<std::chrono::seconds> limit) noexcept;
  TestClock(const TestClock&) = delete;
  TestClock& operator=(const TestClock&) = delete;

  void restart() noexcept;
  [[nodiscard]] std::optional<std::chrono::seconds> limit() const noexcept { return limit_; }
  // The start plus the limit, or none without a limit.
  [[nodiscard]] std::optional<Clock::time_point> deadline() const noexcept;

 private:
  std::optional<std::chrono::seconds> limit_;
  std::atomic<Clock::rep> started_;  // Clock ticks since its epoch
};

// Makes current_test_stop() and restart_test_clock() on the calling thread
// use `clock` until the scope ends.
class [[nodiscard]] TestClockScope {
 public:
  explicit TestClockScope(TestClock& clock) noexcept;
  TestClockScope(const TestClockScope&) = delete;
  TestClockScope& operator=(const TestClockScope&) = delete;
  ~TestClockScope();

 private:
  TestClock* previous_;
};

// The calling thread's clock, or null outside a test.
[[nodiscard]] TestClock* current_test_clock() noexcept;

}  // namespace harness::internal
