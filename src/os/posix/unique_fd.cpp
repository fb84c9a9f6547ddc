#include "os/unique_fd.hpp"

#include <unistd.h>

namespace os {

void UniqueFd::reset() noexcept {
  // Never retried after EINTR: Linux releases the number before it can fail,
  // and a retry could close a descriptor another thread has just opened.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace os
