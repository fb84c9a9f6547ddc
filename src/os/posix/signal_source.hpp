#pragma once
// The wait of os::SignalWait, made by the file of the same name under linux/
// (a signalfd) or under posix/ (sigwait). Not for use outside the os layer.

#include <signal.h>

#include <memory>
#include <span>

namespace os {

// The set of `signals`.
[[nodiscard]] sigset_t signal_set(std::span<const int> signals) noexcept;

class SignalSource final {
 public:
  // For `signals`, none of them ignored, all blocked in the calling thread
  // and in the one that will call next(). Throws std::system_error naming
  // what could not be made.
  explicit SignalSource(std::span<const int> signals);
  ~SignalSource();
  SignalSource(const SignalSource&) = delete;
  SignalSource& operator=(const SignalSource&) = delete;

  // The next signal of the set, waited for without bound, each taken once;
  // 0 once stop() has been called, or when the wait itself fails. One thread
  // calls it, and stops calling at the first 0. A signal that comes once
  // stop() has been called is left pending.
  [[nodiscard]] int next() noexcept;
  // Ends the wait of next(), under way or to come. From any thread, once.
  void stop() noexcept;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace os
