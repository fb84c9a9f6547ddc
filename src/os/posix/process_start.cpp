#include "os/process_start.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <new>

#include "os/system_call.hpp"

namespace os {

std::vector<std::string> utf8_arguments(int argc, const char* const* argv) {
  return std::vector<std::string>(argv, argv + argc);
}

void ignore_write_failure_signals() noexcept {
  (void)std::signal(SIGPIPE, SIG_IGN);
  (void)std::signal(SIGXFSZ, SIG_IGN);
}

void die_by_signal(int signal) noexcept {
  std::signal(signal, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  std::raise(signal);
  // Unreachable for the signals whose default action ends the process; a
  // last resort all the same.
  std::_Exit(128 + signal);
}

ClosedStandardStreams fill_closed_standard_streams() noexcept {
  ClosedStandardStreams closed;
  const std::array<bool*, 3> was_closed{&closed.input, &closed.output, &closed.error};
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    *was_closed.at(static_cast<std::size_t>(fd)) = true;
    if (closed.fill_error != 0) continue;
    // Not close-on-exec: a child started with the same streams gets them too.
    const int null_fd = retry_on_eintr([] { return ::open("/dev/null", O_RDWR); });
    if (null_fd < 0) {
      closed.fill_error = errno;
      continue;
    }
    // The lowest free descriptor is `fd` when the ones below it are open,
    // which the loop has made so; a signal handler that opened something
    // meanwhile is put right by the copy.
    if (null_fd != fd) {
      const int copied = ::dup2(null_fd, fd);
      const int saved_errno = errno;
      ::close(null_fd);
      if (copied < 0) closed.fill_error = saved_errno;
    }
  }
  return closed;
}

struct ScopedSignalDisposition::Previous {
  struct sigaction action {};
};

ScopedSignalDisposition::ScopedSignalDisposition(int signal, void (*handler)(int)) noexcept
    : signal_(signal), previous_(new (std::nothrow) Previous) {
  if (!previous_) return;
  struct sigaction wanted {};
  wanted.sa_handler = handler;
  ::sigemptyset(&wanted.sa_mask);
  if (::sigaction(signal, &wanted, &previous_->action) != 0) previous_.reset();
}

ScopedSignalDisposition::~ScopedSignalDisposition() {
  if (previous_) ::sigaction(signal_, &previous_->action, nullptr);
}

struct ScopedRunnerDispositions::Held {
  ScopedSignalDisposition pipe_ignored{SIGPIPE, SIG_IGN};
  ScopedSignalDisposition file_size_ignored{SIGXFSZ, SIG_IGN};
  ScopedSignalDisposition child_default{SIGCHLD, SIG_DFL};
};

ScopedRunnerDispositions::ScopedRunnerDispositions() noexcept : held_(new (std::nothrow) Held) {}

ScopedRunnerDispositions::~ScopedRunnerDispositions() = default;

}  // namespace os
