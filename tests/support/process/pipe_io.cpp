#include "support/process/pipe_io.hpp"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <new>

#include "posix/system_call.hpp"

namespace fixture::process {

namespace {

constexpr std::size_t CHUNK_BYTES = std::size_t{64} * 1024;

// Blocks SIGPIPE on the calling thread while it lives. A write to a pipe
// without reader raises SIGPIPE on the writing thread; blocked, it stays
// pending on that thread, and consume_pending() takes it before the mask is
// restored, since unblocking would deliver it. Relying on the process
// ignoring SIGPIPE instead would put the test process's disposition at the
// mercy of whatever else runs in it.
class [[nodiscard]] SigpipeBlock final {
 public:
  SigpipeBlock() noexcept {
    ::sigemptyset(&sigpipe_);
    ::sigaddset(&sigpipe_, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &sigpipe_, &previous_);
  }
  ~SigpipeBlock() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  SigpipeBlock(const SigpipeBlock&) = delete;
  SigpipeBlock& operator=(const SigpipeBlock&) = delete;

  void consume_pending() noexcept {
    const timespec no_wait{};
    posix::retry_on_eintr([&] { return ::sigtimedwait(&sigpipe_, nullptr, &no_wait); });
  }

 private:
  sigset_t sigpipe_{};
  sigset_t previous_{};
};

enum class Readiness { ready, cancelled, failed };

// Waits, without a time limit of its own, until `fd` is ready for `events`
// or `cancel_fd` is readable; the owner bounds the wait by signalling
// `cancel_fd`.
Readiness wait_ready(int fd, short events, int cancel_fd) noexcept {
  pollfd fds[] = {{fd, events, 0}, {cancel_fd, POLLIN, 0}};
  if (posix::retry_on_eintr([&] { return ::poll(fds, 2, -1); }) < 0) return Readiness::failed;
  if ((fds[1].revents & POLLIN) != 0) return Readiness::cancelled;
  return Readiness::ready;
}

// Appends to `bytes` what `fd` holds now, up to `limit` bytes in all.
// Returns false when a read fails.
bool drain_waiting(int fd, std::string& bytes, std::size_t limit) {
  std::size_t taken = 0;
  char chunk[CHUNK_BYTES];
  while (taken < limit) {
    const ssize_t got = posix::retry_on_eintr([&] { return ::read(fd, chunk, sizeof chunk); });
    if (got == 0 || (got < 0 && errno == EAGAIN)) return true;
    if (got < 0) return false;
    bytes.append(chunk, static_cast<std::size_t>(got));
    taken += static_cast<std::size_t>(got);
  }
  return true;
}

}  // namespace

void write_all_then_close(posix::UniqueFd fd, std::string_view bytes, int cancel_fd) noexcept {
  SigpipeBlock block;
  while (!bytes.empty()) {
    const ssize_t written = posix::retry_on_eintr([&] { return ::write(fd.get(), bytes.data(), bytes.size()); });
    if (written >= 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    if (errno == EPIPE) block.consume_pending();
    if (errno != EAGAIN || wait_ready(fd.get(), POLLOUT, cancel_fd) != Readiness::ready) break;
  }
  fd.reset();
}

std::string read_to_end(posix::UniqueFd fd, int cancel_fd) noexcept {
  try {
    std::string bytes;
    for (;;) {
      const std::size_t used = bytes.size();
      bytes.resize(used + CHUNK_BYTES);
      const ssize_t got = posix::retry_on_eintr([&] { return ::read(fd.get(), bytes.data() + used, CHUNK_BYTES); });
      bytes.resize(used + static_cast<std::size_t>(got > 0 ? got : 0));
      if (got == 0) return bytes;
      if (got > 0) continue;
      if (errno != EAGAIN) return {};
      switch (wait_ready(fd.get(), POLLIN, cancel_fd)) {
        case Readiness::ready: break;
        case Readiness::failed: return {};
        case Readiness::cancelled:
          if (!drain_waiting(fd.get(), bytes, FINAL_DRAIN_BYTES)) return {};
          return bytes;
      }
    }
  } catch (const std::bad_alloc&) {
    return {};
  }
}

}  // namespace fixture::process
