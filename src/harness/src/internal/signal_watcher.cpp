#include "internal/signal_watcher.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <string>

#include "os/system_call.hpp"

namespace harness::internal {
namespace {

std::atomic<int> published_interrupt_fd{-1};
std::atomic<int> first_signal{0};

struct PipeEnds {
  os::UniqueFd read;
  os::UniqueFd write;
};

PipeEnds make_pipe(const char* purpose) {
  std::array<int, 2> fds{};
  os::check_errno(::pipe2(fds.data(), O_CLOEXEC), std::string("pipe2 for the ") + purpose);
  return {os::UniqueFd(fds[0]), os::UniqueFd(fds[1])};
}

bool ignored_at_start(int signal) {
  struct sigaction current {};
  return ::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

sigset_t watched_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : INTERRUPTING_SIGNALS) {
    if (!ignored_at_start(signal)) sigaddset(&set, signal);
  }
  return set;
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

SignalWatcher::SignalWatcher(std::function<void(int signal)> on_interrupt) : on_interrupt_(std::move(on_interrupt)) {
  PipeEnds interrupt = make_pipe("interrupt descriptor");
  PipeEnds stop = make_pipe("signal watcher's stop");
  const sigset_t set = watched_signals();
  os::check_error_number(::pthread_sigmask(SIG_BLOCK, &set, &previous_mask_), "pthread_sigmask");
  MaskRestorer restorer(previous_mask_);
  signals_ = os::UniqueFd(::signalfd(-1, &set, SFD_CLOEXEC));
  os::check_errno(signals_.get(), "signalfd for the interrupting signals");
  interrupt_read_ = std::move(interrupt.read);
  interrupt_write_ = std::move(interrupt.write);
  stop_read_ = std::move(stop.read);
  stop_write_ = std::move(stop.write);
  first_signal.store(0);
  thread_ = std::thread([this] { watch(); });  // throws std::system_error
  published_interrupt_fd.store(interrupt_read_.get());
  restorer.release();
}

SignalWatcher::~SignalWatcher() {
  published_interrupt_fd.store(-1);
  // A failed write leaves the thread waiting for a signal; nothing better
  // can be done in a destructor, and a pipe with room never fails.
  (void)os::write_all(stop_write_.get(), "x");
  thread_.join();
  ::pthread_sigmask(SIG_SETMASK, &previous_mask_, nullptr);
}

void SignalWatcher::watch() noexcept {
  std::array<pollfd, 2> fds = {pollfd{signals_.get(), POLLIN, 0}, pollfd{stop_read_.get(), POLLIN, 0}};
  for (;;) {
    // No bound: the destructor ends this wait through the stop pipe.
    if (os::retry_on_eintr([&] { return ::poll(fds.data(), fds.size(), -1); }) < 0) return;
    if (fds[1].revents != 0) return;
    signalfd_siginfo info{};
    if (os::retry_on_eintr([&] { return ::read(signals_.get(), &info, sizeof info); }) !=
        static_cast<ssize_t>(sizeof info)) {
      continue;
    }
    const int signal = static_cast<int>(info.ssi_signo);
    int expected = 0;
    if (!first_signal.compare_exchange_strong(expected, signal)) die_by_signal(signal);
    // The runner learns of the signal before any test can: a test woken by
    // the interrupt fd then always ends after the interruption, and is
    // reported as interrupted.
    if (on_interrupt_) on_interrupt_(signal);
    (void)os::write_all(interrupt_write_.get(), "x");
  }
}

void die_by_signal(int signal) noexcept {
  std::signal(signal, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  std::raise(signal);
  // Unreachable for these signals, whose default action ends the process;
  // a last resort all the same.
  std::_Exit(128 + signal);
}

int interrupt_fd() noexcept { return published_interrupt_fd.load(); }

int received_signal() noexcept { return first_signal.load(); }

}  // namespace harness::internal
