#include "internal/signal_watcher.hpp"

#include <atomic>
#include <utility>

#include "os/process_start.hpp"
#include "os/system_call.hpp"

namespace harness::internal {
namespace {

std::atomic<os::WaitHandle> published_interrupt{os::NO_WAIT_HANDLE};
std::atomic<int> first_signal{0};

}  // namespace

SignalWatcher::SignalWatcher(std::function<void(int signal)> on_interrupt)
    : on_interrupt_(std::move(on_interrupt)), interrupt_(os::make_pipe("the interrupt descriptor")) {
  first_signal.store(0);
  signals_.emplace(INTERRUPTING_SIGNALS, [this](int signal) { take(signal); });
  published_interrupt.store(interrupt_.read_end.get());
}

SignalWatcher::~SignalWatcher() {
  published_interrupt.store(os::NO_WAIT_HANDLE);
  signals_.reset();
}

void SignalWatcher::take(int signal) noexcept {
  int expected = 0;
  if (!first_signal.compare_exchange_strong(expected, signal)) os::die_by_signal(signal);
  // The runner learns of the signal before any test can: a test woken by
  // the interrupt fd then always ends after the interruption, and is
  // reported as interrupted.
  if (on_interrupt_) on_interrupt_(signal);
  (void)os::write_all(interrupt_.write_end.get(), "x");
}

os::WaitHandle interrupt_handle() noexcept { return published_interrupt.load(); }

int received_signal() noexcept { return first_signal.load(); }

}  // namespace harness::internal
