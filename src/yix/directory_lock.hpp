#pragma once
// An exclusive advisory lock on a directory, held for the owner's lifetime.

#include <filesystem>

#include "posix/system_call.hpp"
#include "posix/unique_fd.hpp"

namespace yix {

// Locks the directory itself with flock(LOCK_EX), so that no lock file has to
// be created, left behind or cleaned up. Blocks until the lock is granted.
// The lock is released when the object is destroyed (closing the descriptor
// releases it), also when the process dies.
class [[nodiscard]] DirectoryLock {
 public:
  // Throws std::system_error naming the directory when it cannot be opened
  // (missing, not a directory) or locked.
  explicit DirectoryLock(const std::filesystem::path& directory);

  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;
  DirectoryLock(DirectoryLock&&) = delete;
  DirectoryLock& operator=(DirectoryLock&&) = delete;
  ~DirectoryLock() = default;

 private:
  posix::UniqueFd fd_;
};

}  // namespace yix
