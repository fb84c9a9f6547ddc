/*
 * Writes a whole buffer by dropping from its front what each write accepted; an empty buffer
 * succeeds without a call.
 */
#include "os/system_call.hpp"

#include <unistd.h>

namespace os {

bool write_all(int fd, std::string_view bytes) noexcept {
  while (!bytes.empty()) {
    const ssize_t written = retry_on_eintr([&] { return ::write(fd, bytes.data(), bytes.size()); });
    if (written < 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace os
