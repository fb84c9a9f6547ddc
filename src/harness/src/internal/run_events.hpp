#pragma once
// Where the test threads and the signal watcher hand their news to the
// runner on the main thread. Held through a shared_ptr by all of them, since
// an abandoned test thread may post its outcome after the runner has ended.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <vector>

#include "internal/outcome.hpp"

namespace harness::internal {

class RunEvents {
 public:
  using Clock = std::chrono::steady_clock;

  struct News {
    std::vector<TestOutcome> finished;  // in the order they were posted
    int signal = 0;                     // the interrupting signal, or 0
  };

  // From a test thread, once its test has ended.
  void post(TestOutcome outcome);
  // From the signal watcher; only the first signal is kept.
  void interrupt(int signal) noexcept;

  // The interrupting signal, or 0; without waiting.
  [[nodiscard]] int signal();

  // Waits until an outcome is posted, until the run is interrupted while
  // `signal_seen` is 0, or until `until` (no bound without it: the caller
  // waits then only for running tests, each of which posts when it ends or
  // is given up at its deadline). Takes the posted outcomes.
  [[nodiscard]] News wait(std::optional<Clock::time_point> until, int signal_seen);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<TestOutcome> finished_;  // guarded by mutex_
  int signal_ = 0;                     // guarded by mutex_
};

}  // namespace harness::internal
