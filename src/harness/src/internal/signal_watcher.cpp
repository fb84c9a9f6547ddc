#include "internal/signal_watcher.hpp"

#include <atomic>
#include <utility>

#include "os/process_start.hpp"

namespace harness::internal {
namespace {

std::atomic<os::WaitHandle> published_interrupt{os::NO_WAIT_HANDLE};
std::atomic<int> first_signal{0};

}  // namespace

SignalWatcher::SignalWatcher(std::function<void(int signal)> on_interrupt) : on_interrupt_(std::move(on_interrupt)) {
  first_signal.store(0);
  signals_.emplace(os::interrupting_signals(), [this](int signal) { take(signal); });
  published_interrupt.store(interruption_.wait_handle());
}

SignalWatcher::~SignalWatcher() {
  published_interrupt.store(os::NO_WAIT_HANDLE);
  signals_.reset();
}

void SignalWatcher::take(int signal) noexcept {
  int expected = 0;
  if (!first_signal.compare_exchange_strong(expected, signal)) os::die_by_signal(signal);
  // The runner learns of the signal before any test can: a test woken by
  // the interruption then always ends after it, and is reported as
  // interrupted.
  if (on_interrupt_) on_interrupt_(signal);
  interruption_.raise();
}

os::WaitHandle interrupt_handle() noexcept { return published_interrupt.load(); }

int received_signal() noexcept { return first_signal.load(); }

}  // namespace harness::internal
