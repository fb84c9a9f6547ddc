/*
 * Gives a descriptor one owner that closes it, sends a whole buffer through repeated writes, and
 * turns errno into an exception object for the caller to throw.
 */
#include "yix/posix_io.hpp"

#include <unistd.h>

namespace yix {

std::system_error system_error_from_errno(const std::string& what) {
  return {errno, std::generic_category(), what};
}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    // Emptying the source leaves one owner, so its destructor does not close this descriptor
    // again.
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

UniqueFd::~UniqueFd() {
  // Not retried on EINTR: on Linux the descriptor is gone either way.
  if (fd_ >= 0) ::close(fd_);
}

bool write_all(int fd, std::string_view bytes) noexcept {
  while (!bytes.empty()) {
    const ssize_t written = retry_on_eintr([&] { return ::write(fd, bytes.data(), bytes.size()); });
    if (written < 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace yix
