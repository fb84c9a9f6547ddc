#include "os/system_call.hpp"

#include <io.h>

#include <algorithm>
#include <climits>

namespace os {

bool write_all(int fd, std::string_view bytes) noexcept {
  while (!bytes.empty()) {
    // _write takes an unsigned count and returns an int.
    const auto chunk = static_cast<unsigned>(std::min<std::size_t>(bytes.size(), INT_MAX));
    const int written = ::_write(fd, bytes.data(), chunk);
    if (written < 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace os
