/*
 * Fills a buffer from getrandom(), which may give fewer bytes than asked or be interrupted, so it
 * loops until none remain.
 */
#include "os/random_bytes.hpp"

#include <sys/random.h>

#include <cerrno>

#include "os/system_call.hpp"

namespace os {

void fill_random(std::span<unsigned char> bytes) {
  while (!bytes.empty()) {
    const ssize_t got = ::getrandom(bytes.data(), bytes.size(), 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw os_error(errno, "getrandom");
    }
    bytes = bytes.subspan(static_cast<std::size_t>(got));
  }
}

}  // namespace os
