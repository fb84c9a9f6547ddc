#pragma once
// An exclusive advisory lock on a directory, held for the owner's lifetime,
// waited for no longer than a bound.

#include <chrono>
#include <filesystem>
#include <stdexcept>

#include "os/unique_fd.hpp"

namespace os {

// The lock stayed with another holder for the whole wait.
class LockTimeout : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Locks the directory itself with flock(LOCK_EX), so that no lock file has to
// be created, left behind or cleaned up. The lock is released when the
// object is destroyed (closing the descriptor releases it), also when the
// process dies.
//
// The wait: flock has no timeout, so the lock is tried without blocking
// (LOCK_NB) and tried again after short, growing sleeps (1 ms up to 20 ms)
// until `timeout` has passed since the first try. Holders keep it for about
// a millisecond, so the sleeps cost little; a holder that keeps it past the
// bound is stopped or hung, and waiting longer would only block the caller.
class [[nodiscard]] DirectoryLock {
 public:
  // Throws std::system_error naming the directory when it cannot be opened
  // (missing, not a directory: O_DIRECTORY keeps a FIFO from blocking the
  // open) or locked, and LockTimeout naming it and the bound when another
  // holder keeps the lock for all of `timeout`.
  DirectoryLock(const std::filesystem::path& directory, std::chrono::milliseconds timeout);

  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;
  DirectoryLock(DirectoryLock&&) = delete;
  DirectoryLock& operator=(DirectoryLock&&) = delete;
  ~DirectoryLock() = default;

  // The locked directory, open for reading, for *at() calls inside it.
  [[nodiscard]] int fd() const noexcept { return fd_.get(); }

 private:
  UniqueFd fd_;
};

}  // namespace os
