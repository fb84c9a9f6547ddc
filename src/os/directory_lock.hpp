#pragma once
// An exclusive lock on a directory between processes, held for the owner's
// lifetime, waited for no longer than a bound.

#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>

namespace os {

// The lock stayed with another holder for the whole wait.
class LockTimeout : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// On POSIX, locks the directory itself with flock(LOCK_EX), so that no lock
// file has to be created, left behind or cleaned up. On Windows, which locks
// no directory, holds a named mutex ("Local\qor-lock-" and a hash of the
// directory's full path, upper-cased) instead: no file there either. The
// lock is released when the object is destroyed, also when the process
// dies (the descriptor is closed; the system abandons the mutex, and the
// next waiter takes it).
//
// On Windows the lock belongs to the thread that took it, which must be the
// one that lets it go (destroys the object); another thread of the process
// waits for it as another process does.
//
// The wait: flock has no timeout, so the lock is tried without blocking
// (LOCK_NB) and tried again after short, growing sleeps (1 ms up to 20 ms)
// until `timeout` has passed since the first try; the mutex is waited for
// with the bound itself. Holders keep it for about a millisecond; a holder
// that keeps it past the bound is stopped or hung, and waiting longer would
// only block the caller.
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
  ~DirectoryLock();

  // The locked directory, as the caller named it.
  [[nodiscard]] const std::filesystem::path& directory() const noexcept { return directory_; }

  // What the platform holds (the open directory on POSIX, the mutex on
  // Windows), for the os layer's calls inside the directory.
  struct Hold;
  [[nodiscard]] const Hold& hold() const noexcept { return *hold_; }

 private:
  std::filesystem::path directory_;
  std::unique_ptr<Hold> hold_;
};

}  // namespace os
