#pragma once
// What a program puts right about the state its parent left it in, first
// thing in main, before it opens anything: a closed standard stream, a
// signal disposition that would turn an ordinary error into death or that
// would take its children's exit statuses from it.

#include <csignal>
#include <memory>
#include <string>
#include <vector>

namespace os {

// Which of descriptors 0, 1 and 2 were closed when the program started.
// What the program meant to write to one of those has gone nowhere: a report
// or a reply bound for it has not been delivered.
struct ClosedStandardStreams {
  bool input = false;
  bool output = false;
  bool error = false;
  // 0, or the errno of opening /dev/null for one of them: that one and the
  // closed ones after it stay closed.
  int fill_error = 0;
};

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so that
// the next file the program opens cannot become its standard input, output
// or error (a report file that the console report then writes into), and
// says which were closed. Call it before anything else opens a descriptor.
// On Windows the device is "NUL", and all three descriptors are put in
// binary mode, so that what the program writes is what arrives (no "\r\n"
// for "\n", no end at a ^Z it reads).
[[nodiscard]] ClosedStandardStreams fill_closed_standard_streams() noexcept;

// The program's arguments, argv[0] first, as UTF-8: on POSIX `argv` as it
// is; on Windows the command line as the system holds it, in UTF-16
// (GetCommandLineW, split by CommandLineToArgvW), which the C runtime's
// narrow `argv` would have converted to the ANSI code page. Throws
// std::system_error when the command line cannot be split.
[[nodiscard]] std::vector<std::string> utf8_arguments(int argc, const char* const* argv);

// A write to a reader that has gone away, or past the file-size limit
// (ulimit -f), then fails as such (EPIPE, EFBIG) where it happens, instead
// of ending the program by SIGPIPE or SIGXFSZ. Windows has neither signal:
// its writes fail as such already, and nothing is done there.
void ignore_write_failure_signals() noexcept;

// Ends the process by `signal`: restores its default disposition, unblocks
// it in the calling thread and raises it. Static destructors do not run.
// Windows ends no process by a signal: one interrupted from the console
// (SIGINT, SIGBREAK, SIGTERM) ends as the console ends it,
// STATUS_CONTROL_C_EXIT, and any other signal takes the C runtime's default
// action (exit status 3).
[[noreturn]] void die_by_signal(int signal) noexcept;

// Sets the disposition of one signal while it lives and puts the previous
// one back (handler, mask and flags) when it goes. On Windows, the C
// runtime's handler of the signals it has (SIGINT, SIGILL, SIGFPE, SIGSEGV,
// SIGTERM, SIGBREAK, SIGABRT), which has no mask nor flags.
class [[nodiscard]] ScopedSignalDisposition final {
 public:
  ScopedSignalDisposition(int signal, void (*handler)(int)) noexcept;
  ~ScopedSignalDisposition();
  ScopedSignalDisposition(const ScopedSignalDisposition&) = delete;
  ScopedSignalDisposition& operator=(const ScopedSignalDisposition&) = delete;

 private:
  // The platform's record of the disposition found; none when it could not
  // be read or set, and nothing is put back then.
  struct Previous;
  int signal_;
  std::unique_ptr<Previous> previous_;
};

// For a program that writes reports and waits for the children it starts,
// while it lives: writes to a reader that has gone away and past the
// file-size limit fail as errors (SIGPIPE and SIGXFSZ ignored), and the
// exit statuses of children stay the program's to wait for (SIGCHLD at its
// default: a parent may have left it ignored, and the kernel would then
// reap them). Each disposition found is put back when it goes. Windows has
// none of these signals: nothing to do there.
class [[nodiscard]] ScopedRunnerDispositions final {
 public:
  ScopedRunnerDispositions() noexcept;
  ~ScopedRunnerDispositions();
  ScopedRunnerDispositions(const ScopedRunnerDispositions&) = delete;
  ScopedRunnerDispositions& operator=(const ScopedRunnerDispositions&) = delete;

 private:
  struct Held;
  std::unique_ptr<Held> held_;
};

}  // namespace os
