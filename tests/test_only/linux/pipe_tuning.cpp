#include "test_only/pipe_tuning.hpp"

#include <fcntl.h>
#include <sys/uio.h>

#include <cerrno>

#include "os/system_call.hpp"

namespace unit_test {

bool write_handing_pages_over(int fd, std::string_view chunk) noexcept {
  iovec pages{const_cast<char*>(chunk.data()), chunk.size()};
  if (::vmsplice(fd, &pages, 1, 0) >= 0) return true;
  // Not a pipe.
  if (errno != EBADF && errno != EINVAL) return false;
  return os::write_all(fd, chunk);
}

bool ask_for_pipe_room(int fd, int bytes) noexcept {
  // Refused for what is no pipe, which keeps the room it has.
  (void)::fcntl(fd, F_SETPIPE_SZ, bytes);
  return true;
}

}  // namespace unit_test
