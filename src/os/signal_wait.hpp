#pragma once
// Signals taken synchronously, on a thread of their own, instead of by a
// handler: no code runs in signal context, so nothing that reacts to them has
// to be async-signal-safe, and no other thread's call is interrupted by them
// (EINTR).

#include <functional>
#include <memory>
#include <span>
#include <thread>

namespace os {

// The signals sent from outside whose default action ends the process,
// which a program that cleans up after itself takes as an interruption. On
// POSIX: SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
// SIGVTALRM, SIGPROF, SIGXCPU. Left out: the signals of the program's own
// faults (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS), which
// must stop it where it is; SIGPIPE and SIGXFSZ, which a program that
// writes reports ignores so that they come back as write errors; SIGKILL
// and SIGSTOP, which cannot be caught. On Windows, where the console sends
// events instead: SIGINT (Ctrl+C), SIGBREAK (Ctrl+Break) and SIGTERM (the
// console closed, the user logging off, the system shutting down).
[[nodiscard]] std::span<const int> interrupting_signals() noexcept;

class SignalSource;
struct SignalMask;

// On Windows the signals are the console's events: the wait installs a
// console control handler, which hands each event of the set (as the signal
// interrupting_signals() names for it) to the wait's thread, and tells the
// system it was handled; the others go on to the next handler. Nothing is
// blocked there, and an event that comes once the wait has stopped takes
// the system's default action (the process ends).
class [[nodiscard]] SignalWait final {
 public:
  // Blocks those of `signals` that are not ignored in the calling thread, and
  // so in every thread it starts afterwards (threads inherit the mask), and
  // starts a thread that calls `on_signal` with each of them as it comes, one
  // call at a time. A signal ignored when the wait starts (nohup, a shell's
  // background job) is left alone and stays ignored. Throws std::system_error
  // naming what could not be made; the calling thread's mask is then as it
  // was.
  SignalWait(std::span<const int> signals, std::function<void(int signal)> on_signal);
  // Stops the thread (a call of `on_signal` under way ends first) and joins
  // it, then restores the calling thread's mask: a signal of the set that
  // came meanwhile and was not taken is still pending and takes its own
  // action then, unless the mask blocked it before.
  ~SignalWait();
  SignalWait(const SignalWait&) = delete;
  SignalWait& operator=(const SignalWait&) = delete;
  SignalWait(SignalWait&&) = delete;
  SignalWait& operator=(SignalWait&&) = delete;

 private:
  std::function<void(int)> on_signal_;
  // The calling thread's mask before the wait, put back when it ends.
  std::unique_ptr<SignalMask> previous_mask_;
  std::unique_ptr<SignalSource> source_;
  std::thread thread_;
};

}  // namespace os
