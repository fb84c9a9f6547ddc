/*
 * Takes a set of signals on a dedicated thread and hands each one to a callback. The constructor
 * drops the ignored signals, blocks the rest and only then starts the thread, which inherits the
 * blocked mask and loops on the source until it returns 0. The destructor goes the other way:
 * stop, join, restore the mask.
 */
#include "os/signal_wait.hpp"

#include <pthread.h>
#include <signal.h>

#include <array>
#include <utility>
#include <vector>

#include "os/posix/signal_source.hpp"
#include "os/system_call.hpp"

namespace os {
namespace {

bool ignored(int signal) {
  // With a null new action, sigaction only reports the current disposition and changes nothing.
  struct sigaction current {};
  return ::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

// Restores the calling thread's mask if the constructor throws half-way.
class [[nodiscard]] MaskRestorer {
 public:
  explicit MaskRestorer(const sigset_t& mask) : mask_(mask) {}
  MaskRestorer(const MaskRestorer&) = delete;
  MaskRestorer& operator=(const MaskRestorer&) = delete;
  ~MaskRestorer() {
    if (armed_) ::pthread_sigmask(SIG_SETMASK, &mask_, nullptr);
  }
  void release() noexcept { armed_ = false; }

 private:
  sigset_t mask_;
  bool armed_ = true;
};

}  // namespace

std::span<const int> interrupting_signals() noexcept {
  static constexpr std::array<int, 10> SIGNALS = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGUSR1,
                                                  SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU};
  return SIGNALS;
}

sigset_t signal_set(std::span<const int> signals) noexcept {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : signals) sigaddset(&set, signal);
  return set;
}

struct SignalMask {
  sigset_t set;
};

SignalWait::SignalWait(std::span<const int> signals, std::function<void(int signal)> on_signal)
    : on_signal_(std::move(on_signal)), previous_mask_(std::make_unique<SignalMask>()) {
  // Blocked, an ignored signal would be kept pending, and taken, on some
  // systems (Linux) and discarded on others.
  std::vector<int> watched;
  for (const int signal : signals) {
    if (!ignored(signal)) watched.push_back(signal);
  }
  const sigset_t set = signal_set(watched);
  check_error_number(::pthread_sigmask(SIG_BLOCK, &set, &previous_mask_->set), "pthread_sigmask");
  // Made only after the mask was changed: if the call above fails there is nothing to restore.
  MaskRestorer restorer(previous_mask_->set);
  source_ = std::make_unique<SignalSource>(watched);
  thread_ = std::thread([this] {  // throws std::system_error
    while (const int signal = source_->next()) {
      // Calling an empty std::function would throw and end the process from this thread, so the
      // signal is then taken and dropped.
      if (on_signal_) on_signal_(signal);
    }
  });
  restorer.release();
}

// Must run on the thread that ran the constructor, since pthread_sigmask changes the caller's mask
// only.
SignalWait::~SignalWait() {
  source_->stop();
  thread_.join();
  ::pthread_sigmask(SIG_SETMASK, &previous_mask_->set, nullptr);
}

}  // namespace os
