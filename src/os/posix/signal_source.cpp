#include "os/posix/signal_source.hpp"

#include <pthread.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <optional>

namespace os {

// The signals are taken with sigwait, which nothing but a signal of the set
// ends: stop() sends the waiting thread one of them, the wake signal, with
// pthread_kill. It sets `stopped` and sends the wake under the mutex, under
// which the waiting thread registers itself before its first wait and looks
// at `stopped` after each signal it takes: once it sees `stopped`, the wake
// has been sent, and is still pending or is the signal just taken. No signal
// of the set is ignored (SignalWait leaves those out), so the wake is never
// discarded. An empty set has no signal to wake with, and nothing to wait
// for: its wait is for stop() alone, on a condition variable.
struct SignalSource::State {
  sigset_t signals{};
  sigset_t wake_only{};
  int wake_signal = 0;  // 0 for an empty set
  std::mutex mutex;
  std::condition_variable stop_called;
  bool stopped = false;
  std::optional<pthread_t> waiter;

  // Takes the wake once `stopped` is seen, `taken` being the signal just
  // taken, and leaves every other signal pending on the process, as the
  // Linux wait leaves a signal that comes once it is stopped. The wake and
  // a signal of the same number sent from outside may both be pending (one
  // on this thread, one on the process); whichever of the two sigwait took,
  // one of that number is put back on the process.
  void take_wake_leaving_the_rest(int taken) const noexcept {
    if (taken != wake_signal) {
      ::kill(::getpid(), taken);
      (void)::sigwait(&wake_only, &taken);
    }
    sigset_t pending;
    if (::sigpending(&pending) == 0 && sigismember(&pending, wake_signal) == 1) {
      (void)::sigwait(&wake_only, &taken);
      ::kill(::getpid(), wake_signal);
    }
  }
};

SignalSource::SignalSource(std::span<const int> signals) : state_(std::make_unique<State>()) {
  state_->signals = signal_set(signals);
  sigemptyset(&state_->wake_only);
  if (!signals.empty()) {
    state_->wake_signal = signals.front();
    sigaddset(&state_->wake_only, state_->wake_signal);
  }
}

SignalSource::~SignalSource() = default;

int SignalSource::next() noexcept {
  State& state = *state_;
  {
    std::unique_lock lock(state.mutex);
    if (state.wake_signal == 0) {
      state.stop_called.wait(lock, [&] { return state.stopped; });
      return 0;
    }
    // Once registered, a stop() has sent the wake, which the wait below
    // then takes at once.
    if (state.stopped && !state.waiter) return 0;
    state.waiter = ::pthread_self();
  }
  int signal = 0;
  if (::sigwait(&state.signals, &signal) != 0) return 0;
  const std::lock_guard lock(state.mutex);
  if (!state.stopped) return signal;
  state.take_wake_leaving_the_rest(signal);
  return 0;
}

void SignalSource::stop() noexcept {
  State& state = *state_;
  const std::lock_guard lock(state.mutex);
  state.stopped = true;
  if (state.wake_signal == 0) {
    state.stop_called.notify_all();
  } else if (state.waiter) {
    (void)::pthread_kill(*state.waiter, state.wake_signal);
  }
}

}  // namespace os
