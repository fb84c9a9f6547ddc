#pragma once
// The run's interruption by a signal sent from outside whose default action
// would end the process (os::interrupting_signals(): SIGINT, SIGTERM,
// SIGHUP, ... on POSIX; the console's Ctrl+C, Ctrl+Break and close, as
// SIGINT, SIGBREAK and SIGTERM, on Windows). SIGPIPE and SIGXFSZ are ignored
// while a run lasts, so that they come back as write errors (EPIPE, EFBIG).
//
// SignalWatcher takes these signals on a thread of its own
// (os::SignalWait): on POSIX it blocks them in the calling thread, and so
// in every thread started after it (threads inherit the mask). No handler
// ever runs in signal context, so nothing here has to be async-signal-safe.
//
// On the first signal it records the signal (interrupting_signal()), calls
// `on_interrupt` on its thread and then raises the run's os::Interruption,
// whose wait handle stays ready for good. A second signal ends the process
// at once, by that signal. A signal that was ignored when the watcher
// started (nohup, a shell's background job) stays ignored.
//
// Child processes inherit the blocked mask through fork and exec: whoever
// starts one while the watcher runs must give it an empty signal mask
// (posix_spawnattr_setsigmask with POSIX_SPAWN_SETSIGMASK).
//
// Waits: the watcher thread waits without a time bound for a signal or for
// the destructor, which wakes it and joins it.

#include <functional>
#include <optional>

#include "os/interruption.hpp"
#include "os/signal_wait.hpp"
#include "os/wait_handle.hpp"

namespace harness::internal {

class [[nodiscard]] SignalWatcher {
 public:
  // Throws std::system_error when the interruption or the signal wait
  // cannot be made; the signal mask is then as it was.
  explicit SignalWatcher(std::function<void(int signal)> on_interrupt);
  SignalWatcher(const SignalWatcher&) = delete;
  SignalWatcher& operator=(const SignalWatcher&) = delete;
  // Stops the thread, hides the interruption again (os::NO_WAIT_HANDLE) and
  // restores the calling thread's signal mask; a signal still pending then
  // takes its default action.
  ~SignalWatcher();

 private:
  void take(int signal) noexcept;

  std::function<void(int)> on_interrupt_;
  os::Interruption interruption_;
  // Last: stopped first, while what its thread uses is still there.
  std::optional<os::SignalWait> signals_;
};

// The wait handle of the run's interruption while a watcher runs, else
// os::NO_WAIT_HANDLE.
[[nodiscard]] os::WaitHandle interrupt_handle() noexcept;

// The first signal of the latest watcher, or 0 while there was none.
[[nodiscard]] int received_signal() noexcept;

}  // namespace harness::internal
