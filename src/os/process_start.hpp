#pragma once
// What a program puts right about the state its parent left it in, first
// thing in main, before it opens anything: a closed standard stream, a
// signal disposition that would turn an ordinary error into death or that
// would take its children's exit statuses from it.

#include <csignal>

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
[[nodiscard]] ClosedStandardStreams fill_closed_standard_streams() noexcept;

// A write to a reader that has gone away, or past the file-size limit
// (ulimit -f), then fails as such (EPIPE, EFBIG) where it happens, instead
// of ending the program by SIGPIPE or SIGXFSZ.
void ignore_write_failure_signals() noexcept;

// Ends the process by `signal`: restores its default disposition, unblocks
// it in the calling thread and raises it. Static destructors do not run.
[[noreturn]] void die_by_signal(int signal) noexcept;

// Sets the disposition of one signal while it lives and puts the previous
// one back (handler, mask and flags) when it goes.
class [[nodiscard]] ScopedSignalDisposition final {
 public:
  ScopedSignalDisposition(int signal, void (*handler)(int)) noexcept;
  ~ScopedSignalDisposition();
  ScopedSignalDisposition(const ScopedSignalDisposition&) = delete;
  ScopedSignalDisposition& operator=(const ScopedSignalDisposition&) = delete;

 private:
  int signal_;
  struct sigaction previous_ {};
  bool saved_ = false;
};

}  // namespace os
