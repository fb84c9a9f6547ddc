#include "os/unique_fd.hpp"

#include <io.h>

namespace os {

void UniqueFd::reset() noexcept {
  // Closes the handle beneath too.
  if (fd_ >= 0) ::_close(fd_);
  fd_ = -1;
}

}  // namespace os
