#include "os/windows/signal_source.hpp"

#include <windows.h>

#include <algorithm>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <mutex>
#include <vector>

#include "os/windows/win32_error.hpp"

namespace os {

struct SignalSource::State {
  std::vector<int> signals;
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<int> pending;
  bool stopped = false;
};

namespace {

// The sources that run: the handler has no argument to find its own by.
struct Sources {
  std::mutex mutex;
  std::vector<std::shared_ptr<SignalSource::State>> running;
};

Sources& sources() {
  static Sources all;
  return all;
}

int signal_of(DWORD event) noexcept {
  switch (event) {
    case CTRL_C_EVENT: return SIGINT;
    case CTRL_BREAK_EVENT: return SIGBREAK;
    // The console closed, the user logging off, the system shutting down:
    // the process is asked to end, as SIGTERM asks.
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: return SIGTERM;
    default: return 0;
  }
}

// Runs on a thread the system starts for the event. Handled (TRUE) when a
// running source takes the event's signal; else the next handler, in the
// end the system's, which ends the process.
BOOL WINAPI on_console_event(DWORD event) {
  const int signal = signal_of(event);
  if (signal == 0) return FALSE;
  std::vector<std::shared_ptr<SignalSource::State>> takers;
  {
    const std::lock_guard lock(sources().mutex);
    for (const auto& state : sources().running) {
      if (std::ranges::find(state->signals, signal) != state->signals.end()) takers.push_back(state);
    }
  }
  bool taken = false;
  for (const auto& state : takers) {
    const std::lock_guard lock(state->mutex);
    if (state->stopped) continue;
    state->pending.push_back(signal);
    state->changed.notify_all();
    taken = true;
  }
  // The system ends the process once the handler returns from these (or
  // after its own bound, a few seconds): the wait's owner is given until
  // the wait stops to clean up and end the process itself.
  if (taken && signal == SIGTERM) {
    for (const auto& state : takers) {
      std::unique_lock lock(state->mutex);
      state->changed.wait(lock, [&] { return state->stopped; });
    }
  }
  return taken ? TRUE : FALSE;
}

}  // namespace

SignalSource::SignalSource(std::span<const int> signals) : state_(std::make_shared<State>()) {
  state_->signals.assign(signals.begin(), signals.end());
  if (state_->signals.empty()) return;
  {
    const std::lock_guard lock(sources().mutex);
    sources().running.push_back(state_);
  }
  if (SetConsoleCtrlHandler(&on_console_event, TRUE) == 0) {
    const DWORD error = GetLastError();
    const std::lock_guard lock(sources().mutex);
    std::erase(sources().running, state_);
    throw win32_error(error, "SetConsoleCtrlHandler for the waited signals");
  }
}

SignalSource::~SignalSource() {
  if (state_->signals.empty()) return;
  SetConsoleCtrlHandler(&on_console_event, FALSE);
  const std::lock_guard lock(sources().mutex);
  std::erase(sources().running, state_);
}

int SignalSource::next() noexcept {
  State& state = *state_;
  std::unique_lock lock(state.mutex);
  state.changed.wait(lock, [&] { return state.stopped || !state.pending.empty(); });
  if (state.stopped) return 0;
  const int signal = state.pending.front();
  state.pending.pop_front();
  return signal;
}

void SignalSource::stop() noexcept {
  const std::lock_guard lock(state_->mutex);
  state_->stopped = true;
  state_->changed.notify_all();
}

}  // namespace os
