#pragma once
// The lock that makes creating a descriptor and marking it close-on-exec one
// step as far as spawning goes. Where a descriptor cannot be created
// close-on-exec at once (pipe() has no flags), a child started by another
// thread between the creation and the fcntl() that marks it would inherit
// it; every such creation of the runner, and every start of a child, holds
// this lock, so a child starts either before a descriptor exists or after it
// is marked.

#include <mutex>

namespace fixture::process {

// The one mutex of the process that SpawnLock takes.
[[nodiscard]] std::mutex& spawn_mutex() noexcept;

// Holds spawn_mutex() for its life.
class [[nodiscard]] SpawnLock final {
 public:
  SpawnLock() : lock_(spawn_mutex()) {}

 private:
  std::lock_guard<std::mutex> lock_;
};

}  // namespace fixture::process
