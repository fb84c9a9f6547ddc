/*
 * Collects the record until end of input and keeps at most cap bytes. Past the cap it goes on
 * reading and drops the surplus; a failed read returns the bytes gathered so far with its errno.
 */
#include "yix/record_input.hpp"

#include <unistd.h>

#include <array>
#include <cerrno>

#include "posix/system_call.hpp"
#include "posix/unique_fd.hpp"

namespace yix {

RecordInput read_record_input(int fd, std::size_t cap) {
  RecordInput input;
  std::array<char, 16384> chunk;
  for (;;) {
    const ssize_t got = posix::retry_on_eintr([&] { return ::read(fd, chunk.data(), chunk.size()); });
    if (got < 0) {
      input.read_errno = errno;
      return input;
    }
    if (got == 0) return input;
    const auto size = static_cast<std::size_t>(got);
    // Cannot wrap below zero, since no append takes the size past cap.
    const std::size_t room = cap - input.bytes.size();
    if (size > room) input.too_large = true;
    input.bytes.append(chunk.data(), size < room ? size : room);
  }
}

}  // namespace yix
