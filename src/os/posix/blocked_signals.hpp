#pragma once
// Signals blocked on the calling thread for a scope: the POSIX backends', the
// process runner's and the tests' one way to hold signals off and give the
// thread its mask back.

#include <signal.h>

#include <initializer_list>

namespace os {

class [[nodiscard]] BlockedSignals final {
 public:
  // Every signal there is.
  struct Every {};

  // Adds `signals` to the calling thread's mask.
  explicit BlockedSignals(std::initializer_list<int> signals) noexcept {
    sigset_t set;
    ::sigemptyset(&set);
    for (const int signal : signals) ::sigaddset(&set, signal);
    block(set);
  }
  explicit BlockedSignals(Every /*every*/) noexcept {
    sigset_t set;
    ::sigfillset(&set);
    block(set);
  }
  // Puts the thread's mask back as it was: a signal that came meanwhile and
  // was not taken is then delivered, unless the mask blocked it before.
  ~BlockedSignals() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  BlockedSignals(const BlockedSignals&) = delete;
  BlockedSignals& operator=(const BlockedSignals&) = delete;

 private:
  void block(const sigset_t& set) noexcept { ::pthread_sigmask(SIG_BLOCK, &set, &previous_); }

  sigset_t previous_{};
};

}  // namespace os
