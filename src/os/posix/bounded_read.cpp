#include "os/bounded_read.hpp"

#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "os/posix/timed_io.hpp"
#include "os/system_call.hpp"

// The read loop below tests EAGAIN alone.
static_assert(EAGAIN == EWOULDBLOCK, "a would-block read must report EAGAIN");

namespace os {

BoundedRead read_bounded(int fd, std::size_t cap, std::chrono::milliseconds timeout) {
  const Deadline deadline = std::chrono::steady_clock::now() + timeout;
  BoundedRead input;
  std::array<char, 16384> chunk;
  for (;;) {
    if (!wait_ready(fd, POLLIN, deadline)) {
      input.end = errno == ETIMEDOUT ? BoundedRead::End::timed_out : BoundedRead::End::read_failed;
      input.read_errno = errno;
      return input;
    }
    // Never more than one byte past the cap: that byte is the proof.
    const std::size_t room = cap - input.bytes.size();
    const std::size_t wanted = room < chunk.size() ? room + 1 : chunk.size();
    const ssize_t got = retry_on_eintr([&] { return ::read(fd, chunk.data(), wanted); });
    if (got < 0) {
      if (errno == EAGAIN) continue;  // readiness another reader took first (EWOULDBLOCK is EAGAIN): wait again
      input.end = BoundedRead::End::read_failed;
      input.read_errno = errno;
      return input;
    }
    if (got == 0) return input;
    const auto size = static_cast<std::size_t>(got);
    if (size > room) {
      input.bytes.append(chunk.data(), room);
      input.end = BoundedRead::End::too_large;
      return input;
    }
    input.bytes.append(chunk.data(), size);
  }
}

}  // namespace os
