/*
 * Locks a directory against other processes with flock() on a descriptor of the directory itself,
 * retrying until a deadline because flock() takes no timeout. Hold owns that descriptor, and
 * closing it on destruction releases the lock.
 */
#include "os/directory_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <thread>

#include "os/posix/directory_hold.hpp"
#include "os/system_call.hpp"

namespace os {

DirectoryLock::DirectoryLock(const std::filesystem::path& directory, std::chrono::milliseconds timeout)
    : directory_(directory), hold_(std::make_unique<Hold>()) {
  hold_->directory =
      UniqueFd(retry_on_eintr([&] { return ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
  const int fd = hold_->directory.get();
  if (fd < 0) throw os_error(errno, "open directory " + directory.string());
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::chrono::milliseconds pause{1};
  for (;;) {
    // Tried before the clock is read, so even a zero timeout makes one attempt.
    if (retry_on_eintr([&] { return ::flock(fd, LOCK_EX | LOCK_NB); }) == 0) return;
    if (errno != EWOULDBLOCK) throw os_error(errno, "lock directory " + directory.string());
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) {
      throw LockTimeout("another process kept " + directory.string() + " locked through the whole wait of " +
                        std::to_string(timeout.count()) + " ms");
    }
    // The pauses run 1, 2, 4, 8, 16, then 20 ms, each cut to the time left so that a last try
    // follows the deadline.
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, std::chrono::milliseconds{20});
  }
}

DirectoryLock::~DirectoryLock() = default;

}  // namespace os
