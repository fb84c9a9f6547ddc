#include "posix/process_start.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "posix/system_call.hpp"

namespace posix {

bool fill_closed_standard_streams() noexcept {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // Not close-on-exec: a child started with the same streams gets them too.
    const int null_fd = retry_on_eintr([] { return ::open("/dev/null", O_RDWR); });
    if (null_fd < 0) return false;
    // The lowest free descriptor is `fd` when the ones below it are open,
    // which the loop has made so; a signal handler that opened something
    // meanwhile is put right by the copy.
    if (null_fd != fd) {
      const int copied = ::dup2(null_fd, fd);
      const int saved_errno = errno;
      ::close(null_fd);
      if (copied < 0) {
        errno = saved_errno;
        return false;
      }
    }
  }
  return true;
}

ScopedSignalDisposition::ScopedSignalDisposition(int signal, void (*handler)(int)) noexcept : signal_(signal) {
  struct sigaction wanted {};
  wanted.sa_handler = handler;
  ::sigemptyset(&wanted.sa_mask);
  saved_ = ::sigaction(signal, &wanted, &previous_) == 0;
}

ScopedSignalDisposition::~ScopedSignalDisposition() {
  if (saved_) ::sigaction(signal_, &previous_, nullptr);
}

}  // namespace posix
