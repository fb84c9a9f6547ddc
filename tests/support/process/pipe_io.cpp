#include "support/process/pipe_io.hpp"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <new>

#include "posix/system_call.hpp"

namespace fixture::process {

namespace {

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

}  // namespace

void write_all_then_close(posix::UniqueFd fd, std::string_view bytes) noexcept {
  SigpipeBlock block;
  if (!posix::write_all(fd.get(), bytes) && errno == EPIPE) block.consume_pending();
  fd.reset();
}

std::string read_to_end(posix::UniqueFd fd) noexcept {
  constexpr std::size_t kChunk = 64 * 1024;
  try {
    std::string bytes;
    for (;;) {
      const std::size_t used = bytes.size();
      bytes.resize(used + kChunk);
      const ssize_t got = posix::retry_on_eintr([&] { return ::read(fd.get(), bytes.data() + used, kChunk); });
      if (got < 0) return {};
      bytes.resize(used + static_cast<std::size_t>(got));
      if (got == 0) return bytes;
    }
  } catch (const std::bad_alloc&) {
    return {};
  }
}

}  // namespace fixture::process
