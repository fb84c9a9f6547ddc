#include "support/process/pipe_io.hpp"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>

#include "os/posix/blocked_signals.hpp"
#include "os/posix/pending_signal.hpp"
#include "os/system_call.hpp"

namespace fixture::process {

namespace {

constexpr std::size_t CHUNK_BYTES = std::size_t{64} * 1024;

}  // namespace

Transfer feed_some(int fd, std::string_view& bytes) noexcept {
  // SIGPIPE is blocked while writing. A write to a pipe without reader
  // raises SIGPIPE on the writing thread; blocked, it stays pending on that
  // thread, and the writer takes it before the mask is restored, since
  // unblocking would deliver it. Relying on the process
  // ignoring SIGPIPE instead would put the test process's disposition at the
  // mercy of whatever else runs in it.
  const os::BlockedSignals block({SIGPIPE});
  while (!bytes.empty()) {
    const ssize_t written = os::retry_on_eintr([&] { return ::write(fd, bytes.data(), bytes.size()); });
    if (written >= 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    if (errno == EAGAIN) return Transfer::more;
    if (errno == EPIPE) os::discard_pending_signal(SIGPIPE);
    return Transfer::finished;
  }
  return Transfer::finished;
}

Transfer drain_some(int fd, BoundedCapture& capture, std::size_t max_bytes, const char* stream) {
  std::array<char, CHUNK_BYTES> chunk;
  for (std::size_t taken = 0; taken < max_bytes;) {
    const ssize_t got = os::retry_on_eintr([&] { return ::read(fd, chunk.data(), chunk.size()); });
    if (got == 0) return Transfer::finished;
    if (got < 0 && errno == EAGAIN) return Transfer::more;
    if (got < 0) throw os::os_error(errno, std::string("read ") + stream);
    capture.add(std::string_view(chunk.data(), static_cast<std::size_t>(got)));
    taken += static_cast<std::size_t>(got);
  }
  return Transfer::more;
}

}  // namespace fixture::process
