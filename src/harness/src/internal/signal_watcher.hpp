#pragma once
// The run's interruption by a signal sent from outside whose default action
// would end the process (INTERRUPTING_SIGNALS: SIGINT, SIGTERM, SIGHUP,
// SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU). Left
// out: the signals of the program's own faults (SIGSEGV, SIGBUS, SIGFPE,
// SIGILL, SIGABRT, SIGTRAP, SIGSYS), which must stop it where it is;
// SIGPIPE and SIGXFSZ, ignored while a run lasts so that they come back as
// write errors (EPIPE, EFBIG); SIGKILL and SIGSTOP, which cannot be caught.
//
// SignalWatcher blocks these signals in the calling thread, and so in
// every thread started after it (threads inherit the mask), and takes them
// on a thread of its own (os::SignalWait). No handler ever runs in signal
// context, so nothing here has to be async-signal-safe.
//
// On the first signal it records the signal (interrupting_signal()), calls
// `on_interrupt` on its thread and then makes the interrupt fd readable for
// good (a pipe that nobody reads). A second signal ends the process at once, by
// that signal. A signal that was ignored when the watcher started (nohup,
// a shell's background job) stays ignored.
//
// Child processes inherit the blocked mask through fork and exec: whoever
// starts one while the watcher runs must give it an empty signal mask
// (posix_spawnattr_setsigmask with POSIX_SPAWN_SETSIGMASK).
//
// Waits: the watcher thread waits without a time bound for a signal or for
// the destructor, which wakes it and joins it.

#include <array>
#include <csignal>
#include <functional>
#include <optional>

#include "os/pipe.hpp"
#include "os/signal_wait.hpp"
#include "os/wait_handle.hpp"

namespace harness::internal {

// Every signal that ends a run as an interruption: the hook runs' groups are
// killed, the homes removed, the reports closed, and the process dies by the
// same signal.
inline constexpr std::array<int, 10> INTERRUPTING_SIGNALS = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGUSR1,
                                                             SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU};

class [[nodiscard]] SignalWatcher {
 public:
  // Throws std::system_error when the pipe or the signal wait cannot be
  // made; the signal mask is then as it was.
  explicit SignalWatcher(std::function<void(int signal)> on_interrupt);
  SignalWatcher(const SignalWatcher&) = delete;
  SignalWatcher& operator=(const SignalWatcher&) = delete;
  // Stops the thread, hides the interrupt fd again (os::NO_WAIT_HANDLE) and restores the
  // calling thread's signal mask; a signal still pending then takes its
  // default action.
  ~SignalWatcher();

 private:
  void take(int signal) noexcept;

  std::function<void(int)> on_interrupt_;
  os::Pipe interrupt_;
  // Last: stopped first, while what its thread uses is still there.
  std::optional<os::SignalWait> signals_;
};

// The read end of the interrupt pipe while a watcher runs, else
// os::NO_WAIT_HANDLE.
[[nodiscard]] os::WaitHandle interrupt_handle() noexcept;

// The first signal of the latest watcher, or 0 while there was none.
[[nodiscard]] int received_signal() noexcept;

}  // namespace harness::internal
