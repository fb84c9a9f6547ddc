#include "os/signal_wait.hpp"

#include <array>
#include <csignal>
#include <utility>
#include <vector>

#include "os/windows/signal_source.hpp"

namespace os {
namespace {

// Ignored through the C runtime (signal(SIGINT, SIG_IGN)), whose own
// console handler then takes the event and drops it.
bool ignored(int signal) noexcept {
  const auto previous = std::signal(signal, SIG_IGN);
  if (previous == SIG_ERR) return false;
  std::signal(signal, previous);
  return previous == SIG_IGN;
}

}  // namespace

std::span<const int> interrupting_signals() noexcept {
  static constexpr std::array<int, 3> SIGNALS = {SIGINT, SIGBREAK, SIGTERM};
  return SIGNALS;
}

// Windows masks no signal: nothing to put back.
struct SignalMask {};

SignalWait::SignalWait(std::span<const int> signals, std::function<void(int signal)> on_signal)
    : on_signal_(std::move(on_signal)), previous_mask_(std::make_unique<SignalMask>()) {
  std::vector<int> watched;
  for (const int signal : signals) {
    if (!ignored(signal)) watched.push_back(signal);
  }
  source_ = std::make_unique<SignalSource>(watched);
  thread_ = std::thread([this] {  // throws std::system_error
    while (const int signal = source_->next()) {
      if (on_signal_) on_signal_(signal);
    }
  });
}

SignalWait::~SignalWait() {
  source_->stop();
  thread_.join();
}

}  // namespace os
