/*
 * Passes outcomes and the first signal between threads under one mutex; a wait empties the
 * outcomes, but the signal stays set.
 */
#include "internal/run_events.hpp"

#include <utility>

namespace harness::internal {

void RunEvents::post(TestOutcome outcome) {
  {
    const std::lock_guard lock(mutex_);
    finished_.push_back(std::move(outcome));
  }
  changed_.notify_all();
}

void RunEvents::interrupt(int signal) noexcept {
  {
    const std::lock_guard lock(mutex_);
    if (signal_ == 0) signal_ = signal;
  }
  changed_.notify_all();
}

int RunEvents::signal() {
  const std::lock_guard lock(mutex_);
  return signal_;
}

RunEvents::News RunEvents::wait(std::optional<Clock::time_point> until, int signal_seen) {
  std::unique_lock lock(mutex_);
  // A signal that the caller has already seen is no news: signal_ is never cleared, so later waits
  // would otherwise return at once.
  const auto has_news = [&] { return !finished_.empty() || (signal_ != 0 && signal_seen == 0); };
  if (until) {
    changed_.wait_until(lock, *until, has_news);
  } else {
    changed_.wait(lock, has_news);
  }
  return {std::exchange(finished_, {}), signal_};
}

}  // namespace harness::internal
